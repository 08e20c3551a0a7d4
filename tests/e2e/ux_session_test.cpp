// [e2e][ux] What a player meets, checked through the binary as a script sees it: menus driven
// by keys alone, the pad's look stick and its dead zone, a standing jump, the countdown text,
// the time-out offer in front of the HUD, the result figures, the level count and the demo.
#include "tests/e2e/run_binary.h"

#include "engine/input/input.h"
#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <regex>

namespace sl {
namespace {

using nlohmann::json;

// An input recording that presses keys and moves the pad at given frames (60 a second).
struct Session {
    json events = json::array();
    void key(uint64_t frame, Key k, uint64_t hold = 2) {
        push(frame, 0, int(k), true, 0);
        push(frame + hold, 0, int(k), false, 0);
    }
    void padAxis(uint64_t frame, PadAxis a, float v) { push(frame, 6, int(a), false, v); }
    void push(uint64_t frame, int type, int code, bool down, float value) {
        events.push_back({{"frame", frame},
                          {"type", type},
                          {"code", code},
                          {"down", down},
                          {"phase", 0},
                          {"id", 0},
                          {"pos", {0, 0}},
                          {"value", value}});
    }
    std::string write(const std::filesystem::path& dir) const {
        json sorted = events;
        std::stable_sort(sorted.begin(), sorted.end(), [](const json& a, const json& b) {
            return a["frame"].get<uint64_t>() < b["frame"].get<uint64_t>();
        });
        const std::string path = (dir / "session.json").string();
        std::ofstream(path) << json{{"version", 1}, {"events", sorted}}.dump();
        return path;
    }
};

struct Outcome {
    e2e::RunResult result;
    json summary;
};

Outcome play(const std::filesystem::path& dir, const std::string& args) {
    Outcome r;
    r.result = e2e::run(args + " --headless --summary --data-dir " + (dir / "data").string());
    const std::string line = e2e::summaryLine(r.result.out);
    if (!line.empty()) r.summary = json::parse(line);
    return r;
}

TEST(UxSessionE2E, KeysAloneTakeThePlayerFromTheMenuIntoAMission) {
    auto dir = e2e::tempDir("keys-menu");
    Session s;
    s.key(300, Key::Enter);  // main menu: Play has the focus
    s.key(560, Key::Right);  // level select: from level 1 to the locked level 2
    s.key(590, Key::Enter);  // "Sorry"
    s.key(650, Key::Enter);  // OK, the dialog's one button
    s.key(710, Key::Enter);  // level 1 again has the focus
    auto r = play(dir, "--ads none --seconds 17 --replay " + s.write(dir));
    ASSERT_EQ(r.result.exitCode, 0) << r.result.out;
    EXPECT_EQ(r.summary["scene"], "MainGame");
    EXPECT_EQ(r.summary["level"], 1);
    std::filesystem::remove_all(dir);
}

TEST(UxSessionE2E, ThePadLooksPastItsDeadZoneAndAStandingJumpLandsWhereItStarted) {
    auto dir = e2e::tempDir("pad");
    auto run = [&](const Session& s) {
        std::filesystem::remove_all(dir / "data");
        return play(dir, "--ads none --level 1 --seconds 5 --replay " + s.write(dir));
    };
    Session still;
    still.key(30, Key::Enter);  // accept the objective
    Session look = still, nudge = still, jump = still;
    look.padAxis(60, PadAxis::RightX, 1.0f);
    look.padAxis(90, PadAxis::RightX, 0.0f);
    nudge.padAxis(60, PadAxis::RightX, 0.2f);  // inside the dead zone
    nudge.padAxis(90, PadAxis::RightX, 0.0f);
    jump.key(120, Key::Space);

    const Outcome base = run(still), looked = run(look), nudged = run(nudge), jumped = run(jump);
    for (const Outcome* r : {&base, &looked, &nudged, &jumped}) {
        ASSERT_EQ(r->result.exitCode, 0) << r->result.out;
        ASSERT_TRUE(r->summary.contains("view_yaw")) << r->result.out;
    }
    const float yaw = base.summary["view_yaw"].get<float>();
    EXPECT_GT(std::fabs(looked.summary["view_yaw"].get<float>() - yaw), 20.0f) << "half a second of full stick";
    EXPECT_NEAR(nudged.summary["view_yaw"].get<float>(), yaw, 0.01f);
    const json& p0 = base.summary["player"];
    const json& p1 = jumped.summary["player"];
    EXPECT_NEAR(p1[0].get<float>(), p0[0].get<float>(), 0.05f);
    EXPECT_NEAR(p1[2].get<float>(), p0[2].get<float>(), 0.05f) << "a standing jump goes straight up";
    // The countdown reads minutes and two-digit seconds.
    EXPECT_TRUE(std::regex_match(base.summary["timer"].get<std::string>(), std::regex(R"(\d+:\d\d)")))
        << base.summary["timer"];
    std::filesystem::remove_all(dir);
}

TEST(UxSessionE2E, TheTimeOutOfferSitsInFrontOfTheHud) {
    auto dir = e2e::tempDir("offer");
    ASSERT_EQ(e2e::run("--headless --scene Splash --frames 2 --data-dir " + (dir / "data").string()).exitCode, 0);
    {
        Store profile((dir / "data/profile.db").string());
        profile.setFloat("Level1Time", 8.0f);
        profile.flush();
    }
    // Time runs out 10 s in, with a video loaded by then: the offer is up.
    std::ofstream(dir / "covered.json") << R"([{"at": 12.0, "press": "FPSPlayerController.JumpButtonPressed"}])";
    std::ofstream(dir / "offer.json") << R"([{"at": 12.0, "press": "GameLogic.No"}])";
    auto covered = play(dir, "--level 1 --seconds 13 --script " + (dir / "covered.json").string());
    EXPECT_EQ(covered.result.exitCode, 3) << "a HUD button behind the offer cannot be pressed";
    auto refused = play(dir, "--level 1 --seconds 16 --script " + (dir / "offer.json").string());
    EXPECT_EQ(refused.result.exitCode, 0) << refused.result.out;
    EXPECT_EQ(refused.summary["scene"], "LevelFailed");
    EXPECT_EQ(refused.summary["figures"], json({"KILLS 0/5", "COINS THIS MISSION 0", "COINS 50"}));
    std::filesystem::remove_all(dir);
}

TEST(UxSessionE2E, TheLevelSelectOffersTheMissionScenesLevelsOnly) {
    auto dir = e2e::tempDir("levels");
    std::ofstream(dir / "ten.json") << R"([{"at": 3.0, "press": "SelectLevel.LevelSelected", "args": [10]}])";
    std::ofstream(dir / "eleven.json") << R"([{"at": 3.0, "press": "SelectLevel.LevelSelected", "args": [11]}])";
    EXPECT_EQ(
        play(dir, "--ads none --scene SelectLevel --seconds 4 --script " + (dir / "ten.json").string()).result.exitCode,
        0);
    EXPECT_EQ(play(dir, "--ads none --scene SelectLevel --seconds 4 --script " + (dir / "eleven.json").string())
                  .result.exitCode,
              3)
        << "\"MainGame\" holds ten levels";
    std::filesystem::remove_all(dir);
}

TEST(UxSessionE2E, TheDemoIsNeverHeldUp) {
    auto dir = e2e::tempDir("demo");
    auto r = play(dir, "--ads none --level 1 --autoplay --seconds 30");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.out;
    ASSERT_TRUE(r.summary.contains("autopilot_longest_stall")) << r.result.out;
    EXPECT_LT(r.summary["autopilot_longest_stall"].get<float>(), 2.0f);
    // Still in the mission (the soldiers may have won by now): past level 1's course.
    if (r.summary.contains("player")) {
        EXPECT_GT(r.summary["player"][2].get<float>(), -10.0f);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl
