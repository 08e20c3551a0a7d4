// [e2e][render] every mission's first playing frame, drawn in a real window (under Xvfb when
// there is no display) and written to build/shots/: none is blank, and no two look alike.
#include "tests/e2e/run_binary.h"
#include "tests/e2e/shipped_levels.h"

#include "engine/net/net.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace sl {
namespace {

bool readPicture(const std::filesystem::path& file, Picture& out) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    return decodePicture(bytes.str(), 8192, out, error);
}

// Brightness spread over the frame: a blank or single-colour frame has next to none.
double lumaDeviation(const Picture& p) {
    double sum = 0, sq = 0;
    const size_t n = size_t(p.width) * size_t(p.height);
    for (size_t i = 0; i < n; ++i) {
        const double y = 0.299 * p.rgba[i * 4] + 0.587 * p.rgba[i * 4 + 1] + 0.114 * p.rgba[i * 4 + 2];
        sum += y;
        sq += y * y;
    }
    const double mean = sum / double(n);
    return std::sqrt(std::max(0.0, sq / double(n) - mean * mean));
}

// Mean absolute difference per channel, 0..255.
double difference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    double d = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) d += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return d / double(a.rgba.size());
}

TEST(MissionShots, EachMissionsFirstPlayingFrameIsDrawnAndItsOwn) {
    const int levels = e2e::shippedLevels();
    ASSERT_GE(levels, 1);
    const std::filesystem::path shots = std::filesystem::path(SL_BINARY_DIR) / "shots";
    std::filesystem::create_directories(shots);
    auto dir = e2e::tempDir("shots");
    // One X server for every mission, the missions side by side; a machine with a display uses it.
    std::string runs;
    for (int level = 1; level <= levels; ++level) {
        const std::string n = std::to_string(level);
        std::filesystem::remove(shots / ("mission" + n + ".png"));
        runs += e2e::binary() + " --ads none --quality low --autoplay --stop-when-playing --seconds 30 --level " + n +
                " --screenshot " + (shots / ("mission" + n + ".png")).string() + " --data-dir " + (dir / n).string() +
                " >/dev/null 2>&1 & ";
    }
    runs += "wait";
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const std::string cmd =
        display ? "sh -c '" + runs + "'" : "xvfb-run -a -s '-screen 0 1280x720x24' sh -c '" + runs + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::vector<Picture> frames(static_cast<size_t>(levels));
    for (int level = 1; level <= levels; ++level) {
        const auto file = shots / ("mission" + std::to_string(level) + ".png");
        Picture& p = frames[size_t(level - 1)];
        ASSERT_TRUE(readPicture(file, p)) << file;
        EXPECT_EQ(p.width, 1280);
        EXPECT_EQ(p.height, 720);
        EXPECT_GT(lumaDeviation(p), 12.0) << file << " is close to one flat colour";
    }
    for (int a = 0; a < levels; ++a)
        for (int b = a + 1; b < levels; ++b)
            EXPECT_GT(difference(frames[size_t(a)], frames[size_t(b)]), 3.0)
                << "missions " << a + 1 << " and " << b + 1 << " open on the same picture";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl
