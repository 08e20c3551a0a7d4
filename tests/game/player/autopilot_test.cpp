// [player][autopilot] the bot plays the shipped mission through the touch bridge: it accepts the
// objective and closes in on an enemy.
#include "game/player/Autopilot.h"
#include "engine/ads/ads.h"
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/register_game.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <limits>

namespace sl {
namespace {

float nearestEnemyDistance(Engine& e, Object* player) {
    GameLogic& logic = *GameLogic::instance;
    Object* level = logic.levels[size_t(logic.selectedLevel() - 1)].get();
    float best = std::numeric_limits<float>::max();
    for (Object* en : level->findChild("Enemies")->children()) {
        Vec3 d = en->position() - player->position();
        d.y = 0;
        best = std::min(best, length(d));
    }
    (void)e;
    return best;
}

TEST(AutopilotTest, AcceptsTheObjectiveAndClosesInOnAnEnemy) {
    Store store;
    {
        Engine engine;
        ASSERT_TRUE(test::prepareShippedGame(engine, store, 1));
        installPhysics(engine);
        Autopilot::install(engine);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        engine.runFrames(30, 1.0 / 60);
        ASSERT_TRUE(GameLogic::instance);
        Object* player = GameLogic::instance->player.get();
        ASSERT_NE(player, nullptr);
        // The enemies shoot back and the bot's rifle cannot yet: keep it alive for the walk.
        player->getComponent<FPSPlayer>()->invulnerable = true;
        const float before = nearestEnemyDistance(engine, player);
        engine.runFrames(60 * 12, 1.0 / 60);
        ASSERT_TRUE(GameLogic::instance) << "the mission ended early";
        EXPECT_FALSE(GameLogic::instance->TypeWriterPanel->activeInHierarchy());  // the objective was accepted
        const float after = nearestEnemyDistance(engine, player);
        EXPECT_LT(after, before - 2.0f) << "from " << before << " to " << after;
        EXPECT_LT(after, 6.0f);
    }
    setStore(nullptr);
}

}  // namespace
}  // namespace sl
