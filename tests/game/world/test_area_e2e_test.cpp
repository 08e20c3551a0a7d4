// [world][e2e] The shipped mission scene's test area, played through the touch bridge: the
// player climbs the ladder onto the tower, falls into the pool, swims across and walks up the
// ramp, then steps onto the elevator and rides it to the top. Each station starts where the
// last one's path would lead; the player is put at its foot, as a checkpoint would.
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "game/mission/GameLogic.h"
#include "game/mission/LevelCompleted.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <functional>

namespace sl {
namespace {

constexpr double kDt = 1.0 / 60.0;

struct TestAreaRun {
    Store store;
    Engine engine;
    Renderer* renderer = nullptr;
    GameLogic* logic = nullptr;
    Object* area = nullptr;
    Object* player = nullptr;
    Body* body = nullptr;
    FPSPlayer* fps = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    FPSPlayerController* pad = nullptr;

    ~TestAreaRun() { setStore(nullptr); }

    bool start(std::string& why) {
        // The test area is the last child of "Levels".
        const int level = sceneChildCount("MainGame", "Levels");
        if (!test::prepareShippedGame(engine, store, level, 1000.0f)) return why = "no build list", false;
        renderer = &installRenderer(engine, /*headless=*/true);
        installPhysics(engine);
        installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        if (!engine.switchSceneNow("MainGame")) return why = engine.lastSceneError(), false;
        Object* manager = engine.find("GameManager");
        logic = manager ? manager->getComponent<GameLogic>() : nullptr;
        if (!logic) return why = "no GameLogic", false;
        area = logic->levels.empty() ? nullptr : logic->levels.back().get();
        if (!area || !area->compareTag(LevelCompleted::kTestAreaTag))
            return why = "the last level is no test area", false;
        // The guard is there to be blown up; here he would only get in the way.
        if (Object* enemies = area->findChild("Enemies"))
            while (enemies->childCount() > 0) engine.destroyImmediate(enemies->child(0));
        engine.frame(kDt);
        logic->AcceptBtn();
        player = logic->player.get();
        body = player ? player->getComponent<Body>() : nullptr;
        fps = player ? player->getComponent<FPSPlayer>() : nullptr;
        walker = player ? player->getComponent<FPSRigidBodyWalker>() : nullptr;
        pad = FPSPlayerController::find(engine);
        if (!body || !fps || !walker || !pad) return why = "the player rig is incomplete", false;
        return true;
    }
    Object* node(const char* path) const { return area->findChild(path); }
    // Puts the player's feet at `feet` in the area, facing along +Z as at the spawn point.
    void placeAt(Vec3 feet) {
        const Vec3 p = area->transformPoint(feet) + Vec3(0, 1.1f, 0);
        body->teleport(p, player->rotation());
        body->setVelocity(Vec3(0));
        // A checkpoint is no fall: the drop from the last station must not count.
        walker->falling = false;
        walker->fallStartLevel = p.y;
        seconds(0.5);
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kDt); ++i) engine.frame(kDt);
    }
    // Steps until `done` or `limit` seconds; `each` runs before every frame.
    bool until(const std::function<bool()>& done, double limit, const std::function<void()>& each = {}) {
        for (int i = 0; i < static_cast<int>(limit / kDt); ++i) {
            if (done()) return true;
            if (each) each();
            engine.frame(kDt);
        }
        return done();
    }
    Vec3 local() const { return area->inverseTransformPoint(player->position()); }
};

TEST(TestAreaE2E, ThePlayerClimbsTheLadderSwimsAcrossThePoolAndRidesTheElevator) {
    TestAreaRun run;
    std::string why;
    ASSERT_TRUE(run.start(why)) << why;
    const float hp0 = run.fps->hitPoints;

    // The ladder: stick forward against the rungs climbs to the tower's roof (top at 6).
    run.placeAt({10, 0, -1});
    bool climbed = false;
    run.pad->yValue = 1;
    EXPECT_TRUE(run.until([&] { return run.local().y > 6.9f && !run.walker->climbing && run.walker->grounded; }, 15,
                          [&] { climbed = climbed || run.walker->climbing; }))
        << "stuck at " << run.local().y;
    run.pad->yValue = 0;
    EXPECT_TRUE(climbed);
    EXPECT_GT(run.local().z, 2.0f) << "over the lip and onto the roof";

    // The pool: walking off the south edge drops the player in; under the surface the fog
    // closes in; the stick carries the swimmer to the ramp and out on the north side.
    const SceneLighting above = run.renderer->lighting();
    run.placeAt({-13, 0, -9});
    bool swam = false, dived = false;
    run.pad->yValue = 1;
    EXPECT_TRUE(run.until([&] { return run.local().z > 12.0f; }, 20,
                          [&] {
                              run.pad->yValue = 1;  // the thumb stays on the stick: a landing re-centres it
                              swam = swam || run.walker->swimming;
                              dived = dived ||
                                      (run.walker->holdingBreath && run.renderer->lighting().fogEnd < above.fogEnd &&
                                       run.renderer->lighting().fogColor.b < 0.5f);
                          }))
        << "stuck at z " << run.local().z;
    run.pad->yValue = 0;
    EXPECT_TRUE(swam);
    EXPECT_TRUE(dived) << "the camera went under and saw the underwater fog";
    EXPECT_FALSE(run.walker->inWater);
    EXPECT_FALSE(run.walker->swimming);
    EXPECT_NEAR(run.local().y, 1.1f, 0.2f) << "back on the ground";
    EXPECT_EQ(run.renderer->lighting().fog, above.fog);
    EXPECT_FLOAT_EQ(run.renderer->lighting().fogEnd, above.fogEnd) << "surfacing gave the scene its fog back";

    // The elevator: wait beside the shaft for the deck to come down, step on, ride it up.
    Object* deck = run.node("Movers/Elevator");
    ASSERT_NE(deck, nullptr);
    run.placeAt({18, 0, -11.2f});
    ASSERT_TRUE(run.until([&] { return deck->position().y < run.area->position().y + 0.9f; }, 15));
    for (int i = 0; i < static_cast<int>(1.3 / kDt); ++i) {
        run.pad->yValue = 1;
        run.seconds(kDt);
    }
    run.pad->yValue = 0;
    const float deckLow = deck->position().y;
    ASSERT_TRUE(run.until([&] { return deck->position().y > run.area->position().y + 5.5f; }, 15));
    EXPECT_GT(deck->position().y - deckLow, 4.0f);
    EXPECT_NEAR(run.player->position().y - deck->position().y, 1.2f, 0.25f) << "standing on the deck as it rose";
    EXPECT_EQ(run.player->parent(), deck) << "carried by the deck";
    EXPECT_FLOAT_EQ(run.fps->hitPoints, hp0) << "no harm done on the way";
}

}  // namespace
}  // namespace sl
