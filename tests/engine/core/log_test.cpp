// [core] the log file holds one line per message, whatever bytes the message carried.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sl {
namespace {

// Writes one warning full of control bytes to a log file, reads the raw bytes back and checks that
// the message still takes up a single line, so outside text cannot fake a second entry.
TEST(LogFile, ControlBytesFromOutsideAreEscaped) {
    auto path = std::filesystem::temp_directory_path() / ("sl-log-" + std::to_string(getpid()) + ".log");
    ASSERT_TRUE(log::openFile(path.string()));
    static const char kMessage[] = "server said 'a\0b\x1b[2J\r\nforged line\x7f' \tok";
    // The explicit length keeps the text after the embedded zero byte; the 1 taken off is the
    // literal's terminator.
    log::warn(std::string(kMessage, sizeof kMessage - 1));
    log::closeFile();
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::filesystem::remove(path);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // Newline becomes \n, the other control bytes become two-digit hex, and tab passes unchanged.
    EXPECT_NE(text.find(R"(server said 'a\x00b\x1b[2J\x0d\nforged line\x7f' )"
                        "\tok"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace sl
