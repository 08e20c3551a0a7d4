// [frontend][focus] Sent to the background mid-mission (a call, the home button), the game
// pauses, the music stops and progress and settings are flushed; back in front it waits on the
// pause screen for the player.
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/MusicManager.h"
#include "game/mission/MainGameUIManager.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

TEST(FocusLoss, TheMissionPausesTheMusicStopsAndProgressIsFlushed) {
    Engine engine;
    Store store;
    ASSERT_TRUE(test::prepareShippedGame(engine, store, 1, 200.0f));
    store.setInt("settingsDone8", 2000);
    installPhysics(engine);
    installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
    installUi(engine);
    ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
    engine.runFrames(3, 1.0 / 60.0);
    engine.find("MainGameUI/TyperWriterPanel/AcceptButton")->getComponent<Button>()->click();
    engine.runFrames(30, 1.0 / 60.0);
    MainGameUIManager* ui = MainGameUIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    ASSERT_FALSE(ui->pauseCanvas->activeInHierarchy());
    MusicManager* music = MusicManager::instance.get();
    ASSERT_NE(music, nullptr);
    music->resumeMusic();        // something playing to stop
    store.setInt("coins", 123);  // progress not yet flushed

    engine.setFocus(false);
    engine.runFrames(2, 1.0 / 60.0);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(ui->pauseCanvas->activeInHierarchy());
    ASSERT_NE(music->source(), nullptr);
    EXPECT_FALSE(music->source()->isActiveAndEnabled()) << "the music stops";
    EXPECT_EQ(store.pendingWrites(), 0u) << "progress went to disk";

    engine.setFocus(true);
    engine.runFrames(2, 1.0 / 60.0);
    EXPECT_EQ(engine.time().timeScale, 0.0f) << "the player resumes, not the app";
    EXPECT_TRUE(ui->pauseCanvas->activeInHierarchy());
    setStore(nullptr);
}

}  // namespace
}  // namespace sl
