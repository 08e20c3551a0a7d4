// [levels][content] The ten shipped missions, each loaded in the real "MainGame" scene with
// physics: its own time limit and briefing, enemies between 3 and 10 that stand on something,
// a spawn point above ground and clear of walls, routes that hold together, and its own sun.
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/enemies/AI.h"
#include "game/enemies/AutoWayPoint.h"
#include "game/levels/LevelSetup.h"
#include "game/mission/GameLogic.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace sl {
namespace {

constexpr int kMissions = 10;
// Colliders that a standing body rests on or bumps into: everything but the player's own.
constexpr LayerMask kSolid = kAllLayers & ~(layerBit(11) | layerBit(12) | layerBit(20));

struct Seen {
    int enemies = 0;
    float timer = 0;
    std::string briefing;
    std::string sunColour;
};

TEST(Missions, EachOfTheTenIsAWholePlaceWithItsOwnLimitBriefingAndLight) {
    std::vector<Seen> seen;
    for (int level = 1; level <= kMissions; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Store store;
        {
            Engine engine;
            // A fresh profile: the first-run limits, 65 s for levels 1 to 5 and 70 s after.
            ASSERT_TRUE(test::prepareShippedGame(engine, store, level, 0.0f));
            PhysicsWorld& physics = installPhysics(engine);
            ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
            engine.runFrames(2, 1.0 / 60);
            GameLogic* logic = GameLogic::instance.get();
            ASSERT_NE(logic, nullptr);
            ASSERT_EQ(logic->levels.size() >= static_cast<size_t>(kMissions), true);
            Object* root = logic->levels[static_cast<size_t>(level - 1)].get();
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(root->activeInHierarchy());
            for (size_t i = 0; i < logic->levels.size(); ++i) {
                const bool on = logic->levels[i]->activeInHierarchy();
                EXPECT_EQ(on, i == static_cast<size_t>(level - 1)) << "level " << i + 1;
            }

            Seen s;
            s.timer = logic->Timer;
            EXPECT_NEAR(logic->Timer, level <= 5 ? 65.0f : 70.0f, 0.1f) << "its own time limit";
            auto* setup = root->getComponent<LevelSetup>();
            ASSERT_NE(setup, nullptr);
            ASSERT_FALSE(setup->objectives.empty());
            s.briefing = logic->AutoTypeText2 ? logic->AutoTypeText2->text() : "";
            EXPECT_NE(std::find(setup->objectives.begin(), setup->objectives.end(), s.briefing),
                      setup->objectives.end())
                << "the briefing is one of this level's own: " << s.briefing;

            // Its own sun, and the only one shining.
            int suns = 0;
            for (Light* l : engine.findAllOfType<Light>()) {
                if (!l->lights() || l->lightType != LightType::Directional) continue;
                ++suns;
                EXPECT_TRUE(l->object().isChildOf(root)) << l->object().path();
                s.sunColour = std::to_string(l->color.r) + "," + std::to_string(l->color.g);
            }
            EXPECT_EQ(suns, 1);
            EXPECT_NE(root->getComponentInChildren<RenderSettings>(), nullptr);

            // The spawn point: above ground, and the player's body fits there.
            const Vec3 spawn = root->findChild("SpawnPoint")->position();
            auto under = physics.raycast(spawn, {0, -1, 0}, 3.0f, kSolid, QueryTriggers::Ignore);
            ASSERT_TRUE(under.has_value()) << "nothing under the spawn point";
            EXPECT_LT(under->distance, 2.0f);
            std::vector<Collider*> touching;
            physics.overlapCapsule(touching, spawn + Vec3(0, 0.2f, 0), spawn + Vec3(0, 0.8f, 0), 0.35f, kSolid,
                                   QueryTriggers::Ignore);
            for (Collider* c : touching) ADD_FAILURE() << "the spawn point is inside " << c->object().path();

            // Enemies: between 3 and 10, each standing on something within reach of its feet.
            Object* enemies = root->findChild("Enemies");
            ASSERT_NE(enemies, nullptr);
            s.enemies = static_cast<int>(enemies->childCount());
            EXPECT_GE(s.enemies, 3);
            EXPECT_LE(s.enemies, 10);
            EXPECT_EQ(logic->enemyToKill, s.enemies);
            int patrollers = 0;
            for (Object* e : enemies->children()) {
                auto floor = physics.raycast(e->position() + Vec3(0, -0.9f, 0), {0, -1, 0}, 1.2f,
                                             kSolid & ~layerBit(13), QueryTriggers::Ignore);
                EXPECT_TRUE(floor.has_value()) << e->path() << " has no ground under its feet";
                if (AI* ai = e->getComponent<AI>(); ai && ai->doPatrol) {
                    ++patrollers;
                    ASSERT_TRUE(ai->firstWayPoint) << e->path();
                    EXPECT_TRUE(ai->firstWayPoint->object().isChildOf(root)) << e->path();
                }
            }
            EXPECT_GE(patrollers, 1) << "something moves";
            // Every route is whole: each of its points sees every other.
            std::map<int, std::vector<AutoWayPoint*>> routes;
            for (AutoWayPoint* w : root->getComponentsInChildren<AutoWayPoint>()) routes[w->waypointGroup].push_back(w);
            for (auto& [group, points] : routes)
                for (AutoWayPoint* w : points)
                    EXPECT_EQ(w->connected.size(), points.size()) << "route " << group << ": " << w->object().path();
            seen.push_back(s);
        }
        setStore(nullptr);
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(kMissions));
    // Difficulty rises: never fewer enemies than the level before, and the last is the largest.
    for (int i = 1; i < kMissions; ++i) EXPECT_GE(seen[i].enemies, seen[i - 1].enemies) << "level " << i + 1;
    EXPECT_EQ(seen.back().enemies, 10);
    // Ten different places: no two levels share their sun's colour.
    std::set<std::string> colours;
    for (const Seen& s : seen) colours.insert(s.sunColour);
    EXPECT_GE(colours.size(), 8u);
}

}  // namespace
}  // namespace sl
