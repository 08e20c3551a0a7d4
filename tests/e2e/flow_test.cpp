// [e2e] whole runs of the binary: splash to menu with the managers, a mission timed out to the
// failure screen, and runs that repeat exactly for a seed.
#include "tests/e2e/run_binary.h"

#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace sl {
namespace {

nlohmann::json summaryOf(const e2e::RunResult& r) {
    auto line = e2e::summaryLine(r.out);
    return line.empty() ? nlohmann::json() : nlohmann::json::parse(line);
}

TEST(FlowE2E, TheSplashHandsOverToTheMainMenu) {
    auto dir = e2e::tempDir("menu");
    auto r = e2e::run("--headless --seconds 8 --summary --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(summaryOf(r)["scene"], "MainMenu");
    std::filesystem::remove_all(dir);
}

TEST(FlowE2E, AMissionWithNoKillsTimesOutToTheFailureScreen) {
    // Level 2's soldiers hold the far side of the field: a player who stays at the spawn corner
    // is never found, and the countdown ends the mission.
    auto dir = e2e::tempDir("timeout");
    auto r = e2e::run("--headless --ads none --level 2 --seconds 80 --summary --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto s = summaryOf(r);
    EXPECT_EQ(s["scene"], "LevelFailed");
    EXPECT_EQ(s["outcome"], "lost");
    EXPECT_EQ(s["level"], 2);
    EXPECT_EQ(s["kills"], 0);
    EXPECT_GT(s["enemies"].get<int>(), 0);
    EXPECT_EQ(Store((dir / "profile.db").string()).getInt("levelSelected"), 2);
    // Still in the mission before the 65 s limit, 2 s intro and 3 s ending have passed.
    auto early = e2e::run("--headless --ads none --level 2 --seconds 69 --summary --data-dir " + dir.string());
    EXPECT_EQ(summaryOf(early)["scene"], "MainGame");
    std::filesystem::remove_all(dir);
}

TEST(FlowE2E, InLevelOneAPlayerWhoStandsStillIsHuntedDownBeforeTheCountdownEnds) {
    auto dir = e2e::tempDir("hunted");
    std::ofstream(dir / "script.json") << R"([{"at": 3.0, "press": "GameLogic.AcceptBtn"}])";
    auto r = e2e::run("--headless --ads none --level 1 --seconds 62 --summary --script " +
                      (dir / "script.json").string() + " --data-dir " + (dir / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto s = summaryOf(r);
    // 62 s is inside the 65 s countdown: only the enemies' fire can have ended the mission.
    EXPECT_EQ(s["scene"], "LevelFailed") << r.out;
    EXPECT_EQ(s["outcome"], "lost");
    EXPECT_EQ(s["kills"], 0);
    std::filesystem::remove_all(dir);
}

TEST(FlowE2E, TwoRunsWithTheSameSeedAndInputEndTheSame) {
    // The autopilot plays the mission through physics, input and the touch bridge, and shoots; a
    // script taps the pause and resume buttons on the way. The run stops in the middle of the fight.
    auto a = e2e::tempDir("seed-a"), b = e2e::tempDir("seed-b");
    std::ofstream(a / "script.json") << R"([{"at": 6.0, "press": "MainGameUIManager.pauseClicked"},
                                            {"at": 7.0, "press": "MainGameUIManager.resumeClicked"}])";
    const std::string args = "--headless --ads sim --level 2 --autoplay --seconds 12 --seed 7 --summary --script " +
                             (a / "script.json").string() + " --data-dir ";
    auto ra = e2e::run(args + a.string()), rb = e2e::run(args + b.string());
    ASSERT_EQ(ra.exitCode, 0) << ra.out;
    auto sa = summaryOf(ra);
    ASSERT_TRUE(sa.contains("player")) << ra.out;
    ASSERT_TRUE(sa.contains("state_hash")) << ra.out;
    EXPECT_EQ(e2e::summaryLine(ra.out), e2e::summaryLine(rb.out));
    EXPECT_EQ(sa["state_hash"], summaryOf(rb)["state_hash"]);
    // The same run on every machine and build ends in this state. A change to the game's rules,
    // content or physics moves it on purpose: run the arguments above and take the new value.
    EXPECT_EQ(sa["state_hash"], "08bb901838329f85") << e2e::summaryLine(ra.out);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

}  // namespace
}  // namespace sl
