// [e2e] the binary: first run writes the defaults, a second writes nothing; content check; bad
// arguments.
#include "tests/e2e/run_binary.h"

#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sl {
namespace {

// Runs the binary briefly and judges it by its exit code, its output and the profile it stores.
// Code 1 is expected for a scene that does not exist, code 2 for an argument that cannot be used.
// The first test runs twice over one data folder, so its second run meets the profile that the
// first one wrote.
TEST(StartupE2E, FirstRunWritesTheDefaultsAndASecondRunWritesNothing) {
    auto dir = e2e::tempDir("startup");
    std::string args = "--headless --scene Splash --frames 3 --data-dir " + dir.string() + " --summary";
    auto first = e2e::run(args);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    {
        // The inner scope closes this Store before the second run opens the same database.
        Store s((dir / "profile.db").string());
        EXPECT_EQ(s.getInt("settingsDone8"), 2000);
        EXPECT_EQ(s.getInt("Level2Locked"), 1);
        EXPECT_EQ(s.getFloat("Level7Time"), 70.0f);
        EXPECT_EQ(s.getInt("coins"), 50);
        EXPECT_EQ(s.getInt("gun2bullets"), 30);
    }
    auto second = e2e::run(args);
    ASSERT_EQ(second.exitCode, 0) << second.out;
    auto summary = nlohmann::json::parse(e2e::summaryLine(second.out));
    EXPECT_EQ(summary["scene"], "Splash");
    EXPECT_EQ(summary["frames"], 3);
    EXPECT_EQ(summary["store_commits"], 0);
    std::filesystem::remove_all(dir);
}

TEST(StartupE2E, ShippedContentPassesTheCheck) {
    auto r = e2e::run("--check-content");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("content ok"), std::string::npos);
}

TEST(StartupE2E, BadArgumentsExitWithCodeTwo) {
    auto dir = e2e::tempDir("badargs");
    const std::string rest = " --headless --frames 1 --data-dir " + dir.string();
    // Each bad argument goes before the valid ones, so "--frames -3" is followed by "--frames 1":
    // the run has to stop at the first value, not let the later one replace it.
    for (const char* bad : {"--frames -3", "--no-such-flag", "--ads maybe", "--log-level loud", "--seconds nan",
                            "--seconds inf", "--seed -1", "--seed 100000000000000000000000", "--script /dev/zero"})
        EXPECT_EQ(e2e::run(bad + rest).exitCode, 2) << bad;
    std::filesystem::remove_all(dir);
}

TEST(StartupE2E, AnUnknownSceneIsAClearFailure) {
    auto dir = e2e::tempDir("badscene");
    auto r = e2e::run("--headless --scene Nowhere --frames 1 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl
