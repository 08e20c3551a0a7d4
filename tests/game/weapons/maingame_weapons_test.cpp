// [weapons][session] The shipped "MainGame" scene played through its HUD buttons only, as a
// finger would (a scripted session): the rifle comes out after the intro, empties at a target on
// the enemy layer and reloads by itself, reloads again on the button, the change button walks
// through every owned weapon, and the aim button narrows the view (the gun's own camera with
// it). The profile has every gun bought and the spare-ammunition key set, so there is something
// to reload.
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/script_runner.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/enemies/CharacterDamage.h"
#include "game/mission/GameLogic.h"
#include "game/mission/MainGameUIManager.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace sl {
namespace {

constexpr double kDt = 1.0 / 60.0;

const char* kSession = R"([
  {"at": 0.5, "press": "GameLogic.AcceptBtn"},
  {"at": 4.0, "hold": "FPSPlayerController.OnPointerDownShootButton", "for": 3.5},
  {"at": 10.0, "hold": "FPSPlayerController.OnPointerDownShootButton", "for": 0.5},
  {"at": 11.0, "press": "FPSPlayerController.ReloadButtonPressed"},
  {"at": 14.0, "press": "FPSPlayerController.ChangeWeaponPressed"},
  {"at": 16.0, "press": "FPSPlayerController.ChangeWeaponPressed"},
  {"at": 18.0, "press": "FPSPlayerController.ChangeWeaponPressed"},
  {"at": 20.0, "press": "FPSPlayerController.ChangeWeaponPressed"},
  {"at": 22.0, "press": "FPSPlayerController.ChangeWeaponPressed"},
  {"at": 24.0, "press": "FPSPlayerController.ChangeWeaponPressed"},
  {"at": 26.0, "hold": "FPSPlayerController.OnPointerDownHolsterButton", "for": 1.5}
])";

class MainGameWeapons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::prepareShippedGame(engine, store_, 1, 200.0f));
        store_.setInt("settingsDone8", 2000);  // the first-run defaults are already in
        store_.setInt("gunSelected", 1);
        for (int n = 1; n <= 5; ++n) store_.setInt("gun" + std::to_string(n) + "Purchased", 1);
        store_.setInt("gun1bullets", 60);
        installPhysics(engine);
        ASSERT_NE(installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json"), nullptr);
        installUi(engine);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        engine.frame(kDt);
        logic = GameLogic::instance.get();
        ASSERT_NE(logic, nullptr);
        player = logic->player.get();
        ASSERT_NE(player, nullptr);
        rack = engine.findOfType<PlayerWeapons>();
        ASSERT_NE(rack, nullptr);
    }
    void TearDown() override { setStore(nullptr); }

    // A target on the enemy layer straight ahead of the camera.
    CharacterDamage* placeTarget(float ahead) {
        Object* cam = engine.findWithTag("MainCamera");
        Object* t = engine.createDetached("RangeTarget");
        t->setLayer(13);
        t->setTag("Flesh");
        t->addComponent<CapsuleCollider>()->radius = 0.4f;
        auto* target = t->addComponent<CharacterDamage>();
        Vec3 fwd = cam->forward();
        fwd.y = 0;
        t->setPosition(cam->position() + normalizeSafe(fwd) * ahead);
        engine.activate(t, engine.activeScene());
        return target;
    }

    Engine engine;
    Store store_;
    GameLogic* logic = nullptr;
    Object* player = nullptr;
    PlayerWeapons* rack = nullptr;
};

TEST_F(MainGameWeapons, AScriptedSessionFiresReloadsSwitchesAimsAndKills) {
    CharacterDamage* target = placeTarget(5.0f);
    std::string error;
    auto script = ScriptRunner::parse(kSession, "session.json", error);
    ASSERT_NE(script, nullptr) << error;
    ScriptRunner& runner = ScriptRunner::install(engine, std::move(script));
    const WeaponBehavior::Tally before = WeaponBehavior::runTally;

    WeaponBehavior* rifle = rack->weaponAt(1);
    ASSERT_NE(rifle, nullptr);
    std::set<int> held;
    bool emptied = false, refilledAutomatically = false, aimed = false;
    int spareAfterAuto = -1;
    float narrowest = 1000;
    Camera* cam = engine.findWithTag("MainCamera")->getComponent<Camera>();
    Object* weapCamObj = cam->object().findChild("WeaponCamera");
    ASSERT_NE(weapCamObj, nullptr);
    Camera* weapCam = weapCamObj->getComponent<Camera>();
    const float fovDiff = player->getComponent<Ironsights>()->weaponCamFovDiff;
    // The held gun is drawn by its own camera only, so it never sinks into a wall in front.
    Object* rifleModel = rifle->object().findChild("Pose/Model/Gun");
    ASSERT_NE(rifleModel, nullptr);
    EXPECT_TRUE(weapCam->drawsLayer(rifleModel->layer()));
    EXPECT_FALSE(cam->drawsLayer(rifleModel->layer()));
    int offBlend = 0;
    float weapNarrowest = 1000;
    FPSPlayer* fps = player->getComponent<FPSPlayer>();
    for (int f = 0; f < int(28.0 / kDt); ++f) {
        const float mainBefore = cam->fieldOfView;
        engine.frame(kDt);
        // The weapon camera follows the world camera's view of the frame before, a fixed step narrower.
        if (f * kDt > 1.0 && std::abs(weapCam->fieldOfView - (mainBefore - fovDiff)) > 1e-4f) ++offBlend;
        weapNarrowest = std::min(weapNarrowest, weapCam->fieldOfView);
        ASSERT_FALSE(engine.quitRequested()) << runner.error();
        held.insert(rack->currentWeapon);
        const double t = f * kDt;
        if (t < 9.5) {
            emptied |= rifle->bulletsLeft == 0;
            if (emptied && rifle->bulletsLeft == rifle->bulletsPerClip && !refilledAutomatically) {
                refilledAutomatically = true;
                spareAfterAuto = rifle->ammo;
            }
        }
        if (t > 26.5) {
            aimed |= fps->zoomed;
            narrowest = std::min(narrowest, cam->fieldOfView);
        }
    }
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(emptied) << "the held trigger emptied the magazine";
    EXPECT_TRUE(refilledAutomatically) << "an empty magazine reloads by itself from the spare rounds";
    EXPECT_EQ(spareAfterAuto, 30);
    // Five more shots, then the reload button: a full magazine and 25 spare.
    EXPECT_EQ(rifle->bulletsLeft, 30);
    EXPECT_EQ(rifle->ammo, 25);
    EXPECT_EQ(held, (std::set<int>{0, 1, 2, 3, 4, 5, 6})) << "every owned weapon was in the hands once";
    EXPECT_EQ(rack->currentWeapon, 1) << "the change button wraps past the empty hands to the rifle";
    EXPECT_TRUE(aimed);
    EXPECT_LT(narrowest, 60.0f) << "aiming narrows the view toward the gun's zoom";
    EXPECT_EQ(offBlend, 0) << "frames where the weapon camera's view did not follow the world's";
    EXPECT_LT(weapNarrowest, 60.0f - fovDiff) << "the gun's camera narrows with the aim";
    EXPECT_TRUE(target->dead()) << "hp left: " << target->hitPoints;
    EXPECT_EQ(logic->tally().kills, 1);
    const int shots = WeaponBehavior::runTally.shots - before.shots;
    const int hits = WeaponBehavior::runTally.hits - before.hits;
    EXPECT_EQ(shots, 35);
    EXPECT_GE(hits, 3);
    EXPECT_LE(hits, shots);
    // The cases tinkle where they land: each at most once, in its three variants.
    std::set<std::string> shellClips;
    int tinkles = 0;
    for (const auto& r : Audio::of(engine).silent()->starts())
        if (r.clip.rfind("shell_", 0) == 0) {
            ++tinkles;
            shellClips.insert(r.clip);
            EXPECT_TRUE(r.spatial) << "from where the case fell";
        }
    EXPECT_GT(tinkles, shots / 2) << "most cases land within the run";
    EXPECT_LE(tinkles, shots);
    EXPECT_EQ(shellClips.size(), 3u);
    Text* line = MainGameUIManager::instance ? MainGameUIManager::instance->ammoText2.get() : nullptr;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "30 / 25");
}

}  // namespace
}  // namespace sl
