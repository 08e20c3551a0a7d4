// The ad and promotion settings. The first byte picks the file the rest replaces; the other
// files are the shipped ones.
#include "engine/ads/ad_settings.h"
#include "engine/ads/simulated_network.h"
#include "engine/core/log.h"
#include "engine/net/promo_settings.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::filesystem::path g_dir;
const char* const kFiles[] = {"ads.json", "ad_units.json", "publishers.json", "promo.json"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    // One directory per process, so parallel fuzzers do not replace each other's files.
    g_dir = std::filesystem::temp_directory_path() / ("sl-fuzz-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir / "config");
    // Every file starts as its shipped copy, because loadAdSettings is given the whole directory
    // while only one file in it is replaced.
    for (const char* f : kFiles)
        std::filesystem::copy_file(std::string(SL_ASSETS_DIR) + "/config/" + f, g_dir / "config" / f,
                                   std::filesystem::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // With four names, a first byte of 6 gives 6 % 4 = 2, publishers.json. The empty input has
    // left already, having no byte to choose with.
    const char* file = kFiles[data[0] % std::size(kFiles)];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> problems;
    // Parsed straight from memory, so nothing on disk needs restoring.
    if (std::string(file) == "promo.json") {
        sl::parsePromoSettings(text, file, problems);
        return 0;
    }
    auto path = g_dir / "config" / file;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (std::string(file) == "ads.json") {
        sl::ads::SimConfig config;
        std::string error;
        sl::ads::loadSimConfig(path.string(), config, error);
    } else {
        sl::ads::loadAdSettings(g_dir.string(), problems);
    }
    // Puts the shipped file back; otherwise the next input, which may pick another file, would be
    // loaded beside these bytes and its result would depend on the order of inputs.
    std::filesystem::copy_file(std::string(SL_ASSETS_DIR) + "/config/" + file, path,
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}
