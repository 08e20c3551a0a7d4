// [e2e][frontend] scripted sessions tap through the screens as a finger would.
#include "tests/e2e/run_binary.h"

#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace sl {
namespace {

// Plays timed button presses through the game binary and checks the exit code, the JSON summary
// and, in two tests, the profile database left behind. Each test owns a temporary folder: the
// script lies at its top and the game's data in a "data" subfolder, so two runs over one folder
// share a profile. The tests expect code 0 from a completed run, 2 for input that is rejected and
// 3 for a step whose button cannot be pressed.
struct Run {
    e2e::RunResult result;
    nlohmann::json summary;
};

Run runScript(const std::filesystem::path& dir, const std::string& script, const std::string& args) {
    // The unnamed stream closes at the end of this statement, so the script is fully on disk
    // before the binary starts.
    std::ofstream(dir / "script.json") << script;
    Run r;
    r.result = e2e::run(args + " --script " + (dir / "script.json").string() + " --summary --data-dir " +
                        (dir / "data").string());
    auto line = e2e::summaryLine(r.result.out);
    // With no summary line the field stays a null json; looking up a key in it then gives null, so
    // a caller's comparison fails instead of throwing.
    if (!line.empty()) r.summary = nlohmann::json::parse(line);
    return r;
}

TEST(ScriptedFlowE2E, FromTheSplashALockedLevelSaysSorryAndAnOpenOneStartsTheMission) {
    auto dir = e2e::tempDir("menu-flow");
    // The OK tap only succeeds if the "Sorry" popup is showing: a hidden button fails the run.
    auto r = runScript(dir, R"([
        {"at": 4.5, "press": "MainMenuUIManager.PlayPressed"},
        {"at": 9.0, "press": "SelectLevel.LevelSelected", "args": [2]},
        {"at": 10.0, "press": "PopUpManager.OKPressed"},
        {"at": 11.0, "press": "SelectLevel.LevelSelected", "args": [1]}])",
                       "--headless --ads none --seconds 22");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.out;
    EXPECT_EQ(r.summary["scene"], "MainGame");
    EXPECT_EQ(r.summary["level"], 1);
    EXPECT_EQ(Store((dir / "data/profile.db").string()).getInt("levelSelected"), 1);
    std::filesystem::remove_all(dir);
}

TEST(ScriptedFlowE2E, NextMissionOnTheSuccessScreenStartsTheNextLevel) {
    auto dir = e2e::tempDir("next-mission");
    // A profile that has been through the splash once, as a player's has.
    ASSERT_EQ(e2e::run("--headless --scene Splash --frames 2 --data-dir " + (dir / "data").string()).exitCode, 0);
    // runScript uses the same "data" folder as the splash run above, so this second run starts on
    // the success screen with the defaults already stored.
    auto r = runScript(dir, R"([{"at": 3.0, "press": "LevelCompleted.nextMissionClicked"}])",
                       "--headless --ads none --level 1 --scene LevelCompleted --seconds 12");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.out;
    EXPECT_EQ(r.summary["scene"], "MainGame");
    EXPECT_EQ(r.summary["level"], 2);
    // The defaults set Level2Locked to 1, as the startup test checks, so a 0 here shows a later
    // write.
    Store s((dir / "data/profile.db").string());
    EXPECT_EQ(s.getInt("Level2Locked"), 0);  // the success screen unlocked it
    std::filesystem::remove_all(dir);
}

TEST(ScriptedFlowE2E, ARecordedSessionReplaysToTheSameEndWithoutItsScript) {
    auto dir = e2e::tempDir("record");
    const std::string rec = (dir / "session.json").string();
    auto recorded = runScript(dir, R"([
        {"at": 4.5, "press": "MainMenuUIManager.PlayPressed"},
        {"at": 9.0, "press": "SelectLevel.LevelSelected", "args": [1]},
        {"at": 17.0, "press": "GameLogic.AcceptBtn"}])",
                              "--headless --ads none --seconds 25 --record " + rec);
    ASSERT_EQ(recorded.result.exitCode, 0) << recorded.result.out;
    ASSERT_EQ(recorded.summary["scene"], "MainGame");
    // The replay gets an empty data folder because the recorded session also began without a
    // profile. The first folder must stay until the replay ends, since it holds the recording.
    auto fresh = e2e::tempDir("replay");
    auto replayed = e2e::run("--headless --ads none --seconds 25 --summary --replay " + rec + " --data-dir " +
                             (fresh / "data").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
    // Compares the raw text, so every field of the summary has to match, not just the scene.
    EXPECT_EQ(e2e::summaryLine(replayed.out), e2e::summaryLine(recorded.result.out));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(fresh);
}

TEST(ScriptedFlowE2E, AStepWhoseButtonIsNotThereEndsTheRunWithCodeThree) {
    auto dir = e2e::tempDir("bad-step");
    // Half a second in, the run is nowhere near level select: the sessions above wait 4.5 s before
    // they even tap the main menu.
    auto r = runScript(dir, R"([{"at": 0.5, "press": "SelectLevel.LevelSelected", "args": [1]}])",
                       "--headless --ads none --seconds 5");
    EXPECT_EQ(r.result.exitCode, 3);
    std::filesystem::remove_all(dir);
}

TEST(ScriptedFlowE2E, AMalformedScriptOrRecordingIsABadArgument) {
    auto dir = e2e::tempDir("bad-script");
    // The first script is not valid JSON, 1e999 is beyond the range of a double, and 99999999999
    // is well-formed but does not fit a 32-bit int, whose largest value is 2147483647.
    for (const char* script : {"[{\"at\": 1, \"press\": }]", R"([{"at": 1e999, "press": "SelectLevel.LevelSelected"}])",
                               R"([{"at": 1, "press": "SelectLevel.LevelSelected", "args": [99999999999]}])"}) {
        auto r = runScript(dir, script, "--headless --seconds 1");
        EXPECT_EQ(r.result.exitCode, 2) << script;
    }
    for (const char* recording :
         {R"({"version": 1, "events": [{"frame": 3, "type": 99}]})", R"({"version": 1e999, "events": []})"}) {
        std::ofstream(dir / "rec.json") << recording;
        EXPECT_EQ(e2e::run("--headless --seconds 1 --data-dir " + (dir / "data").string() + " --replay " +
                           (dir / "rec.json").string())
                      .exitCode,
                  2)
            << recording;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl
