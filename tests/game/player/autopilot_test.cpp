// [player][autopilot] the bot plays the shipped mission through the touch bridge: it accepts the
// objective with the Accept button (which readies the rifle), finds its way past level 1's course
// (the jump box and the crouch beam stand between the spawn point and the enemies) and shoots.
#include "game/player/Autopilot.h"
#include "engine/ads/ads.h"
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/register_game.h"
#include "game/weapons/WeaponBehavior.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace sl {
namespace {

// The shipped mission, level 1, with physics and the bot, a moment after it starts.
class AutopilotInMission : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::prepareShippedGame(engine, store, 1));
        installPhysics(engine);
        // The bot taps the screens' buttons with a finger: it needs the touch controls.
        installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        installUi(engine);
        Autopilot::install(engine);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        engine.runFrames(30, 1.0 / 60);
        ASSERT_TRUE(GameLogic::instance);
    }
    void TearDown() override { setStore(nullptr); }
    Store store;
    Engine engine;
};

// The objective's Accept button also readies the rifle: a bot that called the controller's
// accept directly stayed empty-handed and never fired a shot.
TEST_F(AutopilotInMission, AcceptsTheObjectiveArmsItselfAndShootsEnemiesDown) {
    Object* player = GameLogic::instance->player.get();
    ASSERT_NE(player, nullptr);
    auto* fps = player->getComponent<FPSPlayer>();
    fps->invulnerable = true;  // the shooting is the point here, not the enemies' aim
    const WeaponBehavior::Tally before = WeaponBehavior::runTally;
    engine.runFrames(60 * 4, 1.0 / 60);
    ASSERT_TRUE(GameLogic::instance) << "the mission ended early";
    EXPECT_FALSE(GameLogic::instance->TypeWriterPanel->activeInHierarchy());  // the objective was accepted
    ASSERT_TRUE(fps->WeaponBehaviorComponent);
    EXPECT_FALSE(fps->WeaponBehaviorComponent->unarmed) << fps->WeaponBehaviorComponent->object().name();
    for (int frame = 0; frame < 60 * 20 && engine.activeScene().name() == "MainGame"; ++frame) engine.frame(1.0 / 60);
    const int shots = WeaponBehavior::runTally.shots - before.shots;
    const int hits = WeaponBehavior::runTally.hits - before.hits;
    EXPECT_GT(shots, 0);
    // Aimed single shots: most of them land.
    EXPECT_GE(hits * 2, shots) << hits << " hits of " << shots;
    const int kills = GameLogic::instance ? GameLogic::instance->enemyKilled : GameLogic::lastTally.kills;
    EXPECT_GE(kills, 3);
}

// Nobody answers the extra-time offer in a test or a demo: the bot declines, so the run reaches
// the failure screen instead of waiting for ever.
TEST_F(AutopilotInMission, DeclinesTheExtraTimeOfferSoTheRunEnds) {
    ASSERT_TRUE(GameLogic::instance->ExtrapopUp);
    GameLogic::instance->ExtrapopUp->setActive(true);  // as the countdown shows it at 0
    for (int frame = 0; frame < 60 * 6 && engine.activeScene().name() == "MainGame"; ++frame) engine.frame(1.0 / 60);
    EXPECT_EQ(engine.activeScene().name(), "LevelFailed");
}

// Short of ammunition next to a box of it, the bot takes it. It arrives while the gun reloads,
// when the use ray is off and a tap does nothing: a bot that kept the button held after that
// tap (lifting and pressing it again in one frame) was never seen to press it again, and stood
// on the box until it gave up on it.
TEST_F(AutopilotInMission, TakesTheAmmunitionItWalksToEvenWhenItArrivesReloading) {
    Object* player = GameLogic::instance->player.get();
    Object* level = GameLogic::instance->levels[0].get();
    ASSERT_TRUE(player && level);
    auto* fps = player->getComponent<FPSPlayer>();
    fps->invulnerable = true;
    engine.runFrames(60 * 4, 1.0 / 60);  // the objective accepted, the rifle up
    Object* enemies = level->findChild("Enemies");
    Object* box = level->findChild("Pickups") ? level->findChild("Pickups")->findChild("Ammo0") : nullptr;
    ASSERT_TRUE(enemies && box);
    enemies->setActive(false);  // nobody in sight: the detour is all it has to do
    WeaponBehavior* rifle = fps->WeaponBehaviorComponent.get();
    ASSERT_TRUE(rifle && rifle->isGun());
    rifle->bulletsLeft = 3;  // a magazine it reloads on the way, and little to load
    rifle->ammo = 10;
    const ObjectRef taken = box;
    Body* body = player->getComponent<Body>();
    ASSERT_NE(body, nullptr);
    body->teleport(box->position() + Vec3(-3.5f, 1.0f, 0), player->rotation());
    for (int frame = 0; frame < 60 * 7 && taken; ++frame) engine.frame(1.0 / 60);
    EXPECT_FALSE(taken) << "the box is still there; the rifle holds " << rifle->ammo;
    EXPECT_GT(rifle->ammo + rifle->bulletsLeft, 13);
}

TEST(AutopilotCourse, GetsPastLevelOnesCourseWithoutStalling) {
    Store store;
    {
        Engine engine;
        ASSERT_TRUE(test::prepareShippedGame(engine, store, 1));
        installPhysics(engine);
        // The touch controls as the game has them: the look pad writes the controller each frame.
        installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        installUi(engine);
        Autopilot::install(engine);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        engine.runFrames(2, 1.0 / 60);
        ASSERT_TRUE(GameLogic::instance);
        Object* player = GameLogic::instance->player.get();
        Object* level = GameLogic::instance->levels[0].get();
        ASSERT_TRUE(player && level);
        // Beyond the last course piece, whatever the level designers put after it.
        float courseEnd = -std::numeric_limits<float>::max();
        for (const char* piece : {"JumpBox", "CrouchBeam"}) {
            Object* o = level->findChild(piece);
            ASSERT_NE(o, nullptr) << piece;
            courseEnd = std::max(courseEnd, o->position().z + 1.0f);
        }
        ASSERT_LT(player->position().z, courseEnd);
        player->getComponent<FPSPlayer>()->invulnerable = true;  // as above: the walk is the point
        float crossedAt = -1;
        for (int i = 0; i < 60 * 20 && crossedAt < 0; ++i) {
            engine.frame(1.0 / 60);
            if (player->position().z > courseEnd) crossedAt = float(engine.time().time);
        }
        EXPECT_GT(crossedAt, 0.0f) << "still at z " << player->position().z;
        engine.runFrames(60 * 5, 1.0 / 60);
        EXPECT_LT(Autopilot::of(engine)->longestStall(), 2.0f);
    }
    setStore(nullptr);
}

}  // namespace
}  // namespace sl
