// [enemies][content] The shipped levels' patrol routes: every waypoint of a route sees every
// other in a straight line, so each route is walked 1 -> N -> 1 as numbered, and every patroller
// starts on a route of its level.
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "game/enemies/AI.h"
#include "game/enemies/AutoWayPoint.h"
#include "game/mission/GameLogic.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <map>

namespace sl {
namespace {

// Loads each of the three shipped levels in a fresh engine, lets set-up run for two frames, then
// groups the level's waypoints by route number and checks the links they have built. Patrolling
// enemies are then checked against the same level root: each must begin at waypoint 1 of a route
// inside its own level. The store is declared outside the engine's block so that it outlives the
// engine, and is unregistered only after the engine is gone.
TEST(LevelRoutes, EveryRouteOfLevelsOneToThreeIsWholeAndEveryPatrollerIsOnOne) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Store store;
        {
            Engine engine;
            ASSERT_TRUE(test::prepareShippedGame(engine, store, level, 1000.0f));
            installPhysics(engine);
            ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
            engine.runFrames(2, 1.0 / 60);
            ASSERT_TRUE(GameLogic::instance);
            Object* root = GameLogic::instance->levels[static_cast<size_t>(level - 1)].get();
            std::map<int, std::vector<AutoWayPoint*>> routes;
            for (AutoWayPoint* w : root->getComponentsInChildren<AutoWayPoint>()) routes[w->waypointGroup].push_back(w);
            ASSERT_FALSE(routes.empty());
            for (auto& [group, points] : routes) {
                for (AutoWayPoint* w : points) {
                    // The expected count is the whole group, not one less: in a route of 4 points
                    // each needs 4 entries.
                    EXPECT_EQ(w->connected.size(), points.size())
                        << "route " << group << ": " << w->object().name() << " cannot see the whole route";
                }
            }
            int patrollers = 0;
            for (AI* ai : root->getComponentsInChildren<AI>()) {
                if (!ai->doPatrol) continue;
                ++patrollers;
                ASSERT_TRUE(ai->firstWayPoint) << ai->object().name();
                EXPECT_TRUE(ai->firstWayPoint->object().isChildOf(root)) << ai->object().name();
                EXPECT_EQ(ai->firstWayPoint->waypointNumber, 1) << ai->object().name();
            }
            // Without a minimum, a level with no patrollers would pass the loop above unchecked.
            EXPECT_GE(patrollers, 2);
        }
        setStore(nullptr);
    }
}

}  // namespace
}  // namespace sl
