// [enemies][e2e] The shipped mission with one patroller left in level 1: the patrol spots the
// player standing at the spawn point and shoots; the player turns, kills it with the rifle, and
// the mission ends in success.
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sl {
namespace {

constexpr double kDt = 1.0 / 60.0;

TEST(RifleKillE2E, APatrollerSpotsAndShootsThePlayerWhoKillsItWithTheRifleAndWins) {
    Store store;
    {
        Engine engine;
        ASSERT_TRUE(test::prepareShippedGame(engine, store, 1, 1000.0f));
        installPhysics(engine);
        installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        Object* manager = engine.find("GameManager");
        GameLogic* logic = manager ? manager->getComponent<GameLogic>() : nullptr;
        ASSERT_NE(logic, nullptr);
        // Only the western patrol stays: its route brings it into sight of the spawn point.
        Object* enemies = logic->levels[0]->findChild("Enemies");
        ASSERT_NE(enemies, nullptr);
        std::vector<Object*> others;
        for (Object* e : enemies->children())
            if (e->name() != "Enemy0") others.push_back(e);
        for (Object* e : others) engine.destroyImmediate(e);
        ObjectRef patroller = enemies->findChild("Enemy0");
        ASSERT_TRUE(patroller);
        engine.frame(kDt);
        ASSERT_EQ(logic->enemyToKill, 1);
        logic->AcceptBtn();

        FPSPlayerController* pad = FPSPlayerController::find(engine);
        Object* player = logic->player.get();
        FPSPlayer* fps = player ? player->getComponent<FPSPlayer>() : nullptr;
        ASSERT_TRUE(pad && fps);
        bool shotAt = false;
        int killedAt = -1, coinsAtKill = 0;
        std::string counterAtKill;
        for (int f = 0; f < static_cast<int>(70 / kDt) && engine.activeScene().name() == "MainGame"; ++f) {
            if (f == static_cast<int>(3 / kDt)) pad->ChangeWeaponPressed();  // from empty hands to the rifle
            shotAt = shotAt || fps->hitPoints < 100.0f;
            pad->xValue = pad->yValue = pad->yLook = 0;
            pad->xLook = 0;
            pad->fireHold = false;
            if (Object* enemy = patroller.get(); enemy && shotAt && logic->enemyKilled == 0) {
                // A thumb on the look pad turns toward the soldier; the trigger is held once on it.
                const Object* view = engine.findWithTag("MainCamera");
                Vec3 fwd = view->forward(), to = enemy->position() - player->position();
                fwd.y = to.y = 0;
                float err = angleBetween(fwd, to);
                if (cross(fwd, to).y < 0) err = -err;
                pad->xLook = std::clamp(err * 1.5f, -30.0f, 30.0f);
                pad->fireHold = std::abs(err) < 1.5f;
            }
            engine.frame(kDt);
            if (killedAt < 0 && logic->enemyKilled == 1) {
                killedAt = f;
                coinsAtKill = store.getInt("RewardForThisLevel");
                counterAtKill = logic->killCounter_txt ? logic->killCounter_txt->text() : "";
            }
        }
        EXPECT_TRUE(shotAt) << "the patrol found the player and hit it";
        ASSERT_GE(killedAt, 0) << "the rifle never killed the patroller";
        EXPECT_EQ(coinsAtKill, 3);
        EXPECT_EQ(counterAtKill, "1/1");
        EXPECT_EQ(engine.activeScene().name(), "LevelCompleted");
    }
    setStore(nullptr);
}

}  // namespace
}  // namespace sl
