// [world][e2e] The shipped mission scene's test area, played through the touch bridge: among the
// props the player takes a gun and rifle ammunition from the shelf, shoots a barrel that kills
// the soldier beside it and sets off the second barrel, and walks into a mine; then climbs the
// ladder onto the tower, falls into the pool, swims across and walks up the ramp, steps onto the
// elevator and rides it to the top. The player is put at the foot of each station, as a
// checkpoint would.
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/script_runner.h"
#include "engine/ui/ui_system.h"
#include "game/enemies/CharacterDamage.h"
#include "game/mission/GameLogic.h"
#include "game/mission/LevelCompleted.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/world/props/ExplosiveObject.h"
#include "game/world/props/MineExplosion.h"
#include "tests/game/world/maingame_driver.h"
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
    PlayerWeapons* rack = nullptr;
    Object* cam = nullptr;
    SmoothMouseLook* look = nullptr;

    ~TestAreaRun() { setStore(nullptr); }

    bool start(std::string& why) {
        // The test area is the last child of "Levels".
        const int level = sceneChildCount("MainGame", "Levels");
        if (!test::prepareShippedGame(engine, store, level, 1000.0f)) return why = "no build list", false;
        // The countdown reads the time of the controller's own level field, not the area's.
        store.setFloat("Level" + std::to_string(1) + "Time", 1000.0f);
        store.setInt("settingsDone8", 2000);
        store.setInt("gunSelected", 1);
        store.setInt("gun1Purchased", 1);  // the rifle only: the SMG on the shelf is new
        renderer = &installRenderer(engine, /*headless=*/true);
        installPhysics(engine);
        installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        installUi(engine);
        if (!engine.switchSceneNow("MainGame")) return why = engine.lastSceneError(), false;
        Object* manager = engine.find("GameManager");
        logic = manager ? manager->getComponent<GameLogic>() : nullptr;
        if (!logic) return why = "no GameLogic", false;
        area = logic->levels.empty() ? nullptr : logic->levels.back().get();
        if (!area || !area->compareTag(LevelCompleted::kTestAreaTag))
            return why = "the last level is no test area", false;
        engine.frame(kDt);
        // The intro's accept button, as a finger taps it: the HUD comes on and the guns that
        // were not bought leave the rack two seconds later.
        auto script = ScriptRunner::parse(R"([{"at": 0.1, "press": "GameLogic.AcceptBtn"}])", "accept.json", why);
        if (!script) return false;
        ScriptRunner::install(engine, std::move(script));
        seconds(2.6);
        player = logic->player.get();
        body = player ? player->getComponent<Body>() : nullptr;
        fps = player ? player->getComponent<FPSPlayer>() : nullptr;
        walker = player ? player->getComponent<FPSRigidBodyWalker>() : nullptr;
        pad = FPSPlayerController::find(engine);
        rack = engine.findOfType<PlayerWeapons>();
        cam = engine.findWithTag("MainCamera");
        look = cam ? cam->parent()->getComponent<SmoothMouseLook>() : nullptr;
        if (!body || !fps || !walker || !pad || !rack || !look) return why = "the player rig is incomplete", false;
        return true;
    }
    Object* node(const char* path) const { return area->findChild(path); }
    // Puts the player's feet at `feet` in `where` (the test area by default), facing along +Z.
    void placeAt(Vec3 feet, Object* where = nullptr) {
        const Vec3 p = (where ? where : area)->transformPoint(feet) + Vec3(0, 1.1f, 0);
        player->setParent(nullptr, true);  // off any carrier
        body->teleport(p, identityQuat());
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
    void aimAt(Vec3 p) { test::aimAt(engine, *look, *cam, p); }
    Vec3 local() const { return area->inverseTransformPoint(player->position()); }
};

TEST(TestAreaE2E, APlayerClimbsSwimsRidesTakesAGunAndAmmoBlowsTwoBarrelsIntoASoldierAndStepsOnAMine) {
    TestAreaRun run;
    std::string why;
    ASSERT_TRUE(run.start(why)) << why;
    // The props corner, behind the elevator, first: its practice soldier stands by the barrels
    // only until he hears the shots of the course.
    Object* props = run.node("Props");
    ASSERT_NE(props, nullptr);
    run.placeAt({0, 0, 0}, props);
    WeaponBehavior* rifle = run.rack->weaponAt(1);
    WeaponBehavior* smg = run.rack->weaponAt(3);
    ASSERT_TRUE(rifle && smg);
    ASSERT_FALSE(smg->haveWeapon) << "not bought, so not carried";
    ObjectRef smgPickup = props->findChild("SMG");
    ObjectRef ammo = props->findChild("RifleAmmo");
    ASSERT_TRUE(smgPickup && ammo);
    run.aimAt(smgPickup->position());
    test::tapUse(run.engine, *run.pad);
    EXPECT_FALSE(smgPickup) << "the gun was taken";
    EXPECT_TRUE(smg->haveWeapon);
    run.seconds(1.5);
    const int spare = rifle->ammo;
    run.aimAt(ammo->position());
    test::tapUse(run.engine, *run.pad);
    EXPECT_FALSE(ammo) << "the ammunition was taken";
    EXPECT_EQ(rifle->ammo, spare + 30);

    // One barrel lit by the gun; its blast kills the soldier and sets off the other.
    auto* barrelA = props->findChild("BarrelA")->getComponent<ExplosiveObject>();
    auto* barrelB = props->findChild("BarrelB")->getComponent<ExplosiveObject>();
    auto* soldier = run.node("Enemies/PropsTarget")->getComponent<CharacterDamage>();
    ASSERT_TRUE(barrelA && barrelB && soldier);
    run.aimAt(barrelA->object().position());
    run.pad->OnPointerDownShootButton();
    // The thumb on the look pad holds the sights on the barrel against the recoil.
    EXPECT_TRUE(run.until([&] { return barrelA->detonated; }, 4.0,
                          [&] { test::pointView(*run.look, *run.cam, barrelA->object().position()); }))
        << "hp left " << barrelA->hitPoints;
    run.pad->OnPointerUpShootButton();
    EXPECT_FALSE(barrelB->detonated) << "no shot reached the second barrel";
    run.seconds(0.8);
    EXPECT_TRUE(barrelA->exploded());
    EXPECT_TRUE(soldier->dead()) << "hp " << soldier->hitPoints;
    EXPECT_TRUE(barrelB->exploded()) << "set off by the first";

    // The mine ahead.
    auto* mine = props->findChild("Mine")->getComponent<MineExplosion>();
    ASSERT_NE(mine, nullptr);
    const float hp = run.fps->hitPoints;
    run.aimAt(props->position() + Vec3(0, 1.6f, 12));
    EXPECT_TRUE(run.until([&] { return mine->detonated; }, 4.0, [&] { run.pad->yValue = 1; }));
    run.pad->yValue = 0;
    run.seconds(0.5);
    EXPECT_LT(run.fps->hitPoints, hp) << "the mine hurt";

    const float hp0 = run.fps->hitPoints;

    // The ladder: stick forward against the rungs climbs to the tower's roof (top at 6).
    run.placeAt({10, 0, -1});
    bool climbed = false;
    run.pad->yValue = 1;
    EXPECT_TRUE(run.until([&] { return run.local().y > 6.9f && !run.walker->climbing && run.walker->grounded; }, 15,
                          [&] {
                              run.pad->yValue = 1;  // the thumb stays on the stick
                              climbed = climbed || run.walker->climbing;
                          }))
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

// A finger's tap (or, with `hold`, a press kept down that many seconds) on a HUD button.
void tap(TestAreaRun& run, const Object& button, double hold = 0.1) {
    const Rect r = button.getComponent<UiRect>()->screenRect();
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    Input::of(run.engine)->injectTouch(7, TouchPhase::Began, c);
    run.seconds(hold);
    Input::of(run.engine)->injectTouch(7, TouchPhase::Ended, c);
    run.seconds(0.1);
}

TEST(TestAreaE2E, TheCarryButtonsShowInReachAndATapCarriesWhatAThumbThrows) {
    TestAreaRun run;
    std::string why;
    ASSERT_TRUE(run.start(why)) << why;
    Object* hud = run.engine.find("MainGameUI/HUD");
    ASSERT_NE(hud, nullptr);
    Object* grab = hud->findChild("GrabButton");
    Object* toss = hud->findChild("ThrowButton");
    ASSERT_TRUE(grab && toss);
    EXPECT_FALSE(grab->activeSelf()) << "nothing loose in reach at the spawn point";
    EXPECT_FALSE(toss->activeSelf());

    Object* crate = run.node("Loose/LooseCrate0");
    ASSERT_NE(crate, nullptr);
    Body* box = crate->getComponent<Body>();
    run.placeAt(run.area->inverseTransformPoint(crate->position()) + Vec3(0, -0.3f, -1.6f));
    run.aimAt(crate->position());
    ASSERT_TRUE(grab->activeSelf()) << "the crate ahead is in reach";
    EXPECT_FALSE(toss->activeSelf()) << "nothing to throw yet";

    tap(run, *grab);
    EXPECT_TRUE(run.walker->holdingObject) << "a tap picks it up, no finger left on the button";
    run.seconds(0.5);
    EXPECT_TRUE(run.walker->holdingObject);
    EXPECT_TRUE(toss->activeSelf());
    EXPECT_EQ(grab->getComponent<Image>()->icon, "south") << "the grab button now lets go";

    // Throw: the crate leaves along the view, and both buttons settle back.
    tap(run, *toss, 0.05);
    EXPECT_FALSE(run.walker->holdingObject);
    EXPECT_GT(glm::dot(box->velocity(), run.cam->forward()), 1.0f) << "flung along the view";
    run.seconds(1.5);
    EXPECT_FALSE(run.pad->moveObjectHold);
    EXPECT_FALSE(toss->activeSelf());

    // Picked up again and let go with a second tap: it drops where it is held.
    run.aimAt(crate->position());
    if (!grab->activeSelf()) {
        run.placeAt(run.area->inverseTransformPoint(crate->position()) + Vec3(0, -0.3f, -1.6f));
        run.aimAt(crate->position());
    }
    ASSERT_TRUE(grab->activeSelf());
    tap(run, *grab);
    ASSERT_TRUE(run.walker->holdingObject);
    tap(run, *grab);
    EXPECT_FALSE(run.walker->holdingObject);
    EXPECT_FALSE(run.pad->moveObjectHold);
}

}  // namespace
}  // namespace sl
