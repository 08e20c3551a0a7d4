// [world][session] The shipped "MainGame" in its test area's props corner, played through the touch
// bridge (the controller's stick, look and buttons): take a gun and rifle ammunition from the
// shelf with the use button, shoot a barrel that kills the soldier beside it and sets off the
// barrel next to it, and walk into a mine that hurts. The HUD's use prompt and the minimap's
// dots are checked on the way.
#include "engine/input/input.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/minimap.h"
#include "engine/ui/script_runner.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/enemies/CharacterDamage.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/SmoothMouseLook.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/world/pickups/UsePrompt.h"
#include "game/world/props/ExplosiveObject.h"
#include "game/world/props/MineExplosion.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sl {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kRifle = 1, kSMG = 3;
constexpr int kTestArea = 11;  // the level after the ten missions

class MainGameProps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::prepareShippedGame(engine, store_, kTestArea, 300.0f));
        store_.setInt("settingsDone8", 2000);
        // The countdown reads the time of the controller's own level field, not of the level played.
        store_.setFloat("Level1Time", 300.0f);
        store_.setInt("gunSelected", 1);
        store_.setInt("gun1Purchased", 1);  // the rifle only: the SMG on the shelf is new
        installPhysics(engine);
        ASSERT_NE(installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json"), nullptr);
        installUi(engine);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        engine.frame(kDt);
        logic = GameLogic::instance.get();
        ASSERT_NE(logic, nullptr);
        pad = FPSPlayerController::find(engine);
        ASSERT_NE(pad, nullptr);
        player = logic->player.get();
        fps = player->getComponent<FPSPlayer>();
        // The test area's own guard near the barrels fires live rounds; the player here is
        // checked for the mine's damage, not for surviving the guard.
        fps->maximumHitPoints = fps->hitPoints = 1000;
        rack = engine.findOfType<PlayerWeapons>();
        cam = engine.findWithTag("MainCamera");
        look = cam->parent()->getComponent<SmoothMouseLook>();
        // The intro's accept button, as a finger taps it: the HUD comes on and the guns that
        // were not bought leave the rack two seconds later.
        std::string error;
        auto script = ScriptRunner::parse(R"([{"at": 0.1, "press": "GameLogic.AcceptBtn"}])", "accept.json", error);
        ASSERT_NE(script, nullptr) << error;
        ScriptRunner::install(engine, std::move(script));
        run(2.6);
        area = engine.find("Levels/TestArea/Props");
        ASSERT_NE(area, nullptr);
        player->getComponent<Body>()->teleport(area->position() + Vec3(0, 1, 0), identityQuat());
        aimAt(area->position() + Vec3(0, 1.6f, 10));
        run(1.5);
    }
    void TearDown() override { setStore(nullptr); }

    void run(double s) {
        for (int i = 0, n = int(std::lround(s / kDt)); i < n; ++i) engine.frame(kDt);
    }
    Object* part(const char* name) { return area->findChild(name); }
    // Turns the view toward a point, as a finger on the look pad ends up doing, and lets the
    // smoothing settle.
    void aimAt(Vec3 p) {
        const Vec3 d = p - cam->position();
        look->originalRotation = identityQuat();
        look->rotationX = std::atan2(d.x, d.z) * kRad2Deg;
        look->rotationY = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg;
        run(0.6);
    }
    // A tap of the use button.
    void use() {
        pad->OnPointerDownActionButton();
        run(0.15);
        pad->OnPointerUpActionButton();
        run(0.2);
    }
    std::string prompt() {
        UsePrompt* p = engine.findOfType<UsePrompt>();
        return p ? p->shown() : "(no prompt)";
    }

    Engine engine;
    Store store_;
    GameLogic* logic = nullptr;
    FPSPlayerController* pad = nullptr;
    Object* player = nullptr;
    FPSPlayer* fps = nullptr;
    PlayerWeapons* rack = nullptr;
    Object* cam = nullptr;
    SmoothMouseLook* look = nullptr;
    Object* area = nullptr;
};

TEST_F(MainGameProps, APlayerTakesAGunAndAmmoShootsABarrelIntoASoldierAndABarrelAndWalksIntoAMine) {
    WeaponBehavior* rifle = rack->weaponAt(kRifle);
    WeaponBehavior* smg = rack->weaponAt(kSMG);
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(smg, nullptr);
    ASSERT_FALSE(smg->haveWeapon) << "not bought, so not carried";

    // The minimap shows the soldier of the test area as a red dot, and the pickups.
    Minimap* map = engine.findOfType<Minimap>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->object().activeInHierarchy()) << "on after the intro";
    Ref<MinimapMarker> dot = engine.find("Levels/TestArea/Enemies/PropsTarget")->getComponent<MinimapMarker>();
    ASSERT_TRUE(dot);
    const Vec2 onMap = map->mapPoint(dot->object().position());
    EXPECT_LT(glm::length(onMap), 1.0f) << "within range";
    EXPECT_LT(onMap.y, 0.0f) << "ahead of the player is up on the map";
    EXPECT_LT(onMap.x, 0.0f) << "and to its left, left";
    EXPECT_NE(part("HealthKit")->getComponent<MinimapMarker>(), nullptr);

    // The gun from the shelf.
    ObjectRef smgPickup = part("SMG");
    ASSERT_TRUE(smgPickup);
    aimAt(smgPickup->position());
    EXPECT_EQ(prompt(), "Pick up SMG");
    use();
    EXPECT_FALSE(smgPickup) << "taken";
    EXPECT_TRUE(smg->haveWeapon);
    run(1.5);
    EXPECT_EQ(rack->currentWeapon, kSMG) << "the new gun comes out";

    // Rifle ammunition from the shelf.
    ObjectRef ammo = part("RifleAmmo");
    ASSERT_TRUE(ammo);
    const int spare = rifle->ammo;
    aimAt(ammo->position());
    EXPECT_EQ(prompt(), "Pick up rifle ammo");
    use();
    EXPECT_FALSE(ammo);
    EXPECT_EQ(rifle->ammo, spare + 30);

    // The barrel beside the soldier; the trigger is let go as soon as it is lit, so only the
    // blast reaches the soldier and the second barrel.
    auto* barrelA = part("BarrelA")->getComponent<ExplosiveObject>();
    auto* barrelB = part("BarrelB")->getComponent<ExplosiveObject>();
    auto* soldier = engine.find("Levels/TestArea/Enemies/PropsTarget")->getComponent<CharacterDamage>();
    ASSERT_NE(soldier, nullptr);
    aimAt(barrelA->object().position());
    EXPECT_EQ(prompt(), "");
    // Down the sights and in short bursts, aimed again after each, as a player fights the gun's
    // climb: from the hip at twelve metres, hitting the barrel is left to the spread.
    pad->OnPointerDownHolsterButton();
    run(0.5);
    for (int burst = 0; burst < 10 && !barrelA->detonated; ++burst) {
        pad->OnPointerDownShootButton();
        for (int i = 0; i < 12 && !barrelA->detonated; ++i) engine.frame(kDt);
        pad->OnPointerUpShootButton();
        if (!barrelA->detonated) aimAt(barrelA->object().position());
    }
    pad->OnPointerUpHolsterButton();
    ASSERT_TRUE(barrelA->detonated) << "hp left " << barrelA->hitPoints;
    EXPECT_GT(barrelB->hitPoints, 0) << "no shot reached the second barrel";
    EXPECT_FALSE(soldier->dead());
    run(0.3);
    EXPECT_TRUE(barrelA->exploded());
    EXPECT_TRUE(soldier->dead()) << "hp " << soldier->hitPoints;
    EXPECT_TRUE(barrelB->detonated);
    run(0.3);
    EXPECT_TRUE(barrelB->exploded()) << "set off by the first";
    run(0.25);
    ASSERT_TRUE(dot) << "the dead soldier is still there";
    EXPECT_TRUE(dot->removed()) << "but its dot has left the map";
    EXPECT_GE(logic->tally().kills, 1) << "the practice soldier is one of the test area's enemies";

    // Out past the mine.
    auto* mine = part("Mine")->getComponent<MineExplosion>();
    const float hp = fps->hitPoints;
    aimAt(area->position() + Vec3(0, 1.6f, 12));
    pad->yValue = 1;
    for (int i = 0; i < 240 && !mine->detonated; ++i) engine.frame(kDt);
    pad->yValue = 0;
    ASSERT_TRUE(mine->detonated) << "player at " << player->position().z - area->position().z;
    EXPECT_TRUE(mine->triggered) << "by the trigger sphere, not by a shot";
    run(0.5);
    EXPECT_NEAR(hp - fps->hitPoints, 60.0f, 1.0f) << "the test area's mine hurts without killing";
}

}  // namespace
}  // namespace sl
