// [mission][scene] The shipped "MainGame" scene, loaded through the content loader and stepped
// frame by frame: the countdown runs out to "LevelFailed", and killing every counted enemy
// reaches "LevelCompleted".
#include "engine/ads/ads.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/AnnouncementSound.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SoundManager.h"
#include "game/register_game.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/support/shipped_game.h"

namespace sl::mission_test {
namespace {

// Plays the real mission scene from the shipped content instead of the hand-built one, with an
// engine and store of its own. Each test must call load() first, since it switches the scene,
// steps one frame and only then picks up the GameLogic that the rest reads. After that runUntil()
// steps frames until a condition holds and returns the time taken, so the tests can check the
// length of each stage up to the change of scene.
class MissionSceneTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;
    void SetUp() override { ASSERT_TRUE(test::prepareShippedGame(engine, store_, 1)); }
    // The global store pointer must be cleared here, because store_ is destroyed together with the
    // fixture.
    void TearDown() override { setStore(nullptr); }
    bool load() {
        if (!engine.switchSceneNow("MainGame")) {
            ADD_FAILURE() << engine.lastSceneError();
            return false;
        }
        engine.frame(kDt);
        logic = GameLogic::instance.get();
        return logic != nullptr;
    }
    // Steps until `pred` holds or `seconds` of frames have run; the time it took.
    template <class P>
    double runUntil(P pred, double seconds) {
        const double t0 = engine.time().realTime;
        // The condition is tested before each frame, so one that already holds costs 0 s. Running
        // out of time is not reported; the caller notices it from the returned time or from the
        // check that follows.
        for (int i = 0; i < static_cast<int>(seconds / kDt) && !pred(); ++i) engine.frame(kDt);
        return engine.time().realTime - t0;
    }
    Store store_;
    Engine engine;
    GameLogic* logic = nullptr;
};

TEST_F(MissionSceneTest, TheSceneKeepsItsContract) {
    ASSERT_TRUE(load());
    Object* levels = engine.find("Levels");
    ASSERT_NE(levels, nullptr);
    // At least two levels are needed for the check below, that only the first is active, to cover
    // an inactive one.
    ASSERT_GE(levels->childCount(), 2u);
    ASSERT_EQ(logic->levels.size(), levels->childCount());
    for (size_t i = 0; i < levels->childCount(); ++i) {
        Object* root = levels->child(i);
        SCOPED_TRACE(root->name());
        // The list in GameLogic must match the children of "Levels" in order as well as in number.
        EXPECT_EQ(logic->levels[i].get(), root);
        EXPECT_NE(root->findChild("SpawnPoint"), nullptr);
        ASSERT_NE(root->findChild("Enemies"), nullptr);
        EXPECT_GT(root->findChild("Enemies")->childCount(), 0u);
        // The intro rig is reached by position, as the second child of the level root with its
        // camera as first child, so reordering the children in the scene breaks this.
        ASSERT_NE(root->child(1), nullptr);
        EXPECT_NE(root->child(1)->child(0), nullptr);  // the intro camera
        EXPECT_EQ(root->activeSelf(), i == 0);
    }
    Object* ui = engine.find("MainGameUI");
    ASSERT_NE(ui, nullptr);
    for (const char* panel : {"TyperWriterPanel", "PauseContainer", "Slider", "Objective", "VideoPopUp", "SniperScope"})
        EXPECT_NE(ui->findChild(panel), nullptr) << panel;
    EXPECT_EQ(logic->killCounter_txt->text(), "0/" + std::to_string(logic->enemyToKill));
    EXPECT_NE(engine.find("GameManager")->getComponent<FPSPlayerController>(), nullptr);
    EXPECT_NE(engine.findWithTag("Player"), nullptr);
    // By now the player has been moved to the first level's spawn point.
    EXPECT_EQ(engine.findWithTag("Player")->position(), levels->child(0)->findChild("SpawnPoint")->position());
}

TEST_F(MissionSceneTest, WithNoKillsAndNoVideoTheMissionFailsThreeSecondsAfterTheTimeOut) {
    ASSERT_TRUE(load());
    // Two waits are added up: about 2 s until tim turns true, then about 65 s until it turns false
    // again. The limits of 3 and 70 s only stop a run that hangs.
    double toTimeOut = runUntil([&] { return logic->tim; }, 3) + runUntil([&] { return !logic->tim; }, 70);
    EXPECT_NEAR(toTimeOut, 2.0 + 65.0, 0.1);
    EXPECT_EQ(logic->timeerText->text(), "0:00");
    double toFade = runUntil([&] { return engine.findOfType<Fader>() != nullptr; }, 5);
    EXPECT_NEAR(toFade, 3.0, 0.05);
    // The fade takes time of its own before the scene name changes, so this wait starts only after
    // the 3 s delay has been measured.
    runUntil([&] { return engine.activeScene().name() != "MainGame"; }, 5);
    EXPECT_EQ(engine.activeScene().name(), "LevelFailed") << engine.lastSceneError();
}

TEST_F(MissionSceneTest, KillingEveryCountedEnemyCompletesTheMissionFourSecondsAfterTheLastKill) {
    ASSERT_TRUE(load());
    engine.frame(kDt);
    Object* enemies = logic->levels[0]->findChild("Enemies");
    ASSERT_NE(enemies, nullptr);
    for (Object* e : enemies->children()) e->send("Die");
    // Each "Die" is counted as it is sent, with no frame in between.
    EXPECT_EQ(logic->enemyKilled, logic->enemyToKill);
    // The reward is 3 per counted enemy, so 5 enemies would store 15.
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 3 * logic->enemyToKill);
    double toFade = runUntil([&] { return engine.findOfType<Fader>() != nullptr; }, 6);
    EXPECT_NEAR(toFade, 4.0, 0.05);
    runUntil([&] { return engine.activeScene().name() != "MainGame"; }, 5);
    EXPECT_EQ(engine.activeScene().name(), "LevelCompleted") << engine.lastSceneError();
}

}  // namespace
}  // namespace sl::mission_test
