// [e2e][armory] The whole loop a player goes through between missions, as a scripted session
// of the binary on a fresh profile with coins in the bank: the armory from the main menu, buy the
// pistol, equip it, play mission 1 and find the pistol in hand with its ammunition readout; then
// invert the vertical look and raise the sensitivity on the pause screen's settings and see the
// view follow (against the same session without that change).
#include "tests/e2e/run_binary.h"

#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace sl {
namespace {

const char* kShop = R"(
 {"at": 1.0, "press": "MainMenuUIManager.ArmoryPressed"},
 {"at": 4.0, "press": "ArmoryUIManager.BuyPressed", "args": [2]},
 {"at": 5.0, "press": "ArmoryUIManager.EquipPressed", "args": [2]},
 {"at": 6.0, "press": "ArmoryUIManager.BackPressed"},
 {"at": 9.0, "press": "MainMenuUIManager.PlayPressed"},
 {"at": 14.0, "press": "SelectLevel.LevelSelected", "args": [1]},
 {"at": 21.0, "press": "GameLogic.AcceptBtn"},
 {"at": 25.0, "press": "MainGameUIManager.pauseClicked"},
 {"at": 26.0, "press": "SettingsScreen.OpenPressed"},)";
const char* kTune = R"(
 {"at": 27.0, "press": "SettingsScreen.InvertYToggled"},
 {"at": 28.0, "drag": "LookSlider", "to": [300, 0], "for": 0.5},)";
const char* kLook = R"(
 {"at": 29.5, "press": "SettingsScreen.ClosePressed"},
 {"at": 30.5, "press": "MainGameUIManager.resumeClicked"},
 {"at": 31.5, "drag": "LookPad", "to": [0, 40], "for": 1.0}
)";

// A fresh profile (the first run writes the defaults) with 200 coins, as two won missions and a
// few more would bank; then the session.
nlohmann::json session(const std::string& name, bool tune) {
    auto dir = e2e::tempDir(name);
    auto first = e2e::run("--headless --ads none --seconds 0.5 --data-dir " + dir.string());
    EXPECT_EQ(first.exitCode, 0);
    {
        Store s((dir / "profile.db").string());
        EXPECT_EQ(s.getInt("gun2Purchased"), 0) << "a fresh profile owns only the rifle";
        s.setInt("coins", 200);
        s.flush();
        s.waitUntilWritten();
    }
    std::ofstream(dir / "script.json") << "[" << kShop << (tune ? kTune : "") << kLook << "]";
    auto r = e2e::run("--headless --ads none --scene MainMenu --seconds 34 --summary --script " +
                      (dir / "script.json").string() + " --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string line = e2e::summaryLine(r.out);
    nlohmann::json out = line.empty() ? nlohmann::json() : nlohmann::json::parse(line);
    {
        Store s((dir / "profile.db").string());
        out["stored_gun2"] = s.getInt("gun2Purchased");
        out["stored_selected"] = s.getInt("gunSelected");
        out["stored_invert"] = s.getInt("settings.invertY");
    }
    std::filesystem::remove_all(dir);
    return out;
}

TEST(ArmorySession, BuyEquipPlayWithThePistolAndTheLookFollowsTheSettings) {
    const nlohmann::json tuned = session("armory-tuned", true);
    const nlohmann::json plain = session("armory-plain", false);
    ASSERT_TRUE(tuned.contains("weapon")) << tuned.dump();
    ASSERT_TRUE(plain.contains("weapon")) << plain.dump();
    for (const nlohmann::json* s : {&tuned, &plain}) {
        EXPECT_EQ((*s)["scene"], "MainGame");
        EXPECT_EQ((*s)["weapon"], "Pistol") << "the equipped gun is in hand";
        EXPECT_EQ((*s)["ammo_readout"], "12 / 30") << "a full magazine and gun2bullets in reserve";
        EXPECT_EQ((*s)["coins"], 125) << "200 less the pistol's 75";
        EXPECT_EQ((*s)["stored_gun2"], 1);
        EXPECT_EQ((*s)["stored_selected"], 2);
    }
    EXPECT_EQ(tuned["stored_invert"], 1);
    const float before = plain["view_pitch"].get<float>(), after = tuned["view_pitch"].get<float>();
    ASSERT_GT(std::fabs(before), 1.0f) << "the drag turned the view";
    EXPECT_LT(before * after, 0) << "inverted, the same drag pitches the other way";
    EXPECT_GT(std::fabs(after), 2.0f * std::fabs(before)) << "and further, at the higher sensitivity";
}

}  // namespace
}  // namespace sl
