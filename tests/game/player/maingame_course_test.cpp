// [player][course] The shipped "MainGame" scene with physics and input, played only through the
// touch bridge a finger uses (joystick and look-pad values on the controller, the jump button's
// operations; crouch through its bound key): walk from level 1's spawn point to its walk mark,
// jump onto its box and crouch under its beam. Also the health readout and the damage flash
// that the player's HUD templates put on the screen.
#include "engine/ads/ads.h"
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/mission/GameLogic.h"
#include "game/mission/MainGameUIManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HealthText.h"
#include "game/player/HelpText.h"
#include "game/player/PainFade.h"
#include "game/register_game.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace sl {
namespace {

class MainGameCourse : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        ASSERT_TRUE(test::prepareShippedGame(engine, store_, 1));
        installPhysics(engine);
        input = installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        engine.frame(kDt);
        logic = GameLogic::instance.get();
        ASSERT_NE(logic, nullptr);
        pad = FPSPlayerController::find(engine);
        ASSERT_NE(pad, nullptr);
        player = logic->player.get();
        ASSERT_NE(player, nullptr);
        walker = player->getComponent<FPSRigidBodyWalker>();
        fps = player->getComponent<FPSPlayer>();
        ASSERT_TRUE(walker && fps);
        level = logic->levels[0].get();
        ASSERT_NE(level, nullptr);
        logic->AcceptBtn();
    }
    void TearDown() override { setStore(nullptr); }

    Object& course(const char* name) {
        Object* o = level->findChild(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? *o : *level;
    }
    // The collider's box in world space (the course pieces are axis-aligned and unrotated).
    struct Box {
        Vec3 min, max;
    };
    Box box(const char* name) {
        Object& o = course(name);
        auto* c = o.getComponent<BoxCollider>();
        EXPECT_NE(c, nullptr) << name;
        const Vec3 half = c ? c->size * 0.5f : Vec3(0);
        return {o.position() - half, o.position() + half};
    }

    float feetY() const { return player->position().y - walker->capsule->height * 0.5f; }
    static Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

    // The heading error toward `target` in degrees, positive when it lies to the right.
    float headingError(Vec3 target) const {
        const Object* view = engine.findWithTag("MainCamera");
        Vec3 fwd = flat(view ? view->forward() : player->forward());
        Vec3 to = flat(target - player->position());
        if (length(to) < 1e-3f || length(fwd) < 1e-3f) return 0;
        float err = angleBetween(fwd, to);
        return cross(fwd, to).y < 0 ? -err : err;
    }

    // One frame of a finger on the controls: the thumb on the joystick at `stick` forward, the
    // other finger dragging the look pad toward `target`.
    void touchFrame(Vec3 target, float stick) {
        const float err = headingError(target);
        pad->xLook = std::clamp(err * 1.5f, -30.0f, 30.0f);
        pad->yLook = 0;
        pad->xValue = 0;
        pad->yValue = stick;
        engine.frame(kDt);
    }
    void release() { pad->xValue = pad->yValue = pad->xLook = pad->yLook = 0; }
    void idle(double s) {
        release();
        for (int i = 0; i < static_cast<int>(s / kDt); ++i) engine.frame(kDt);
    }
    // Steers toward `target` with the stick at `stick` until `done` holds; false on time-out.
    bool drive(Vec3 target, float stick, const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit / kDt); ++i) {
            if (done()) return true;
            touchFrame(target, stick);
        }
        return done();
    }
    // Walks to `target` and stops on it, easing the stick off as it nears like a thumb does.
    void walkTo(Vec3 target) {
        for (int i = 0; i < static_cast<int>(8.0 / kDt); ++i) {
            const float d = length(flat(target - player->position()));
            if (d < 0.1f) break;
            touchFrame(target, std::clamp(d * 0.35f, 0.12f, 0.8f));
        }
        idle(1.0);
    }
    void jumpButton() {
        pad->OnPointerDownJumpButton();
        engine.frame(kDt);
        pad->OnPointerUpJumpButton();
        pad->JumpButtonPressed();  // the click comes with the finger's release
    }
    // The touch HUD has no crouch button yet (the controller offers no crouch operation), so
    // the crouch comes through the bound "Crouch" key, the one control not on the touch bridge.
    void crouchButton() {
        input->injectKey(Key::C, true);
        engine.frame(kDt);
        input->injectKey(Key::C, false);
        engine.frame(kDt);
    }

    Store store_;
    Engine engine;
    Input* input = nullptr;
    GameLogic* logic = nullptr;
    FPSPlayerController* pad = nullptr;
    Object* player = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    FPSPlayer* fps = nullptr;
    Object* level = nullptr;
};

TEST_F(MainGameCourse, TheCourseSitsAheadOfTheSpawnPointClearOfTheEnemies) {
    const Vec3 spawn = course("SpawnPoint").position();
    const Vec3 mark = course("WalkMark").position();
    const Box jump = box("JumpBox");
    const Box beam = box("CrouchBeam");
    EXPECT_GT(length(flat(mark - spawn)), 2.0f);
    EXPECT_NEAR(jump.max.y, 0.8f, 0.05f) << "the box top is a jump's height above the floor";
    // The stance heights are the walker's, worked out at its start.
    const float crouchedTop = walker->crouchingCapsuleHeight;
    const float standingTop = walker->standingCapsuleheight;
    EXPECT_GT(beam.min.y, crouchedTop + 0.1f) << "a crouched player passes under";
    EXPECT_LT(beam.min.y, standingTop - 0.3f) << "a standing one does not";
    for (Object* e : level->findChild("Enemies")->children()) {
        EXPECT_GT(e->position().z, beam.max.z + 10.0f) << e->name() << " stands in the course";
    }
    for (const char* piece : {"JumpBox", "CrouchBeam"}) {
        auto* mesh = course(piece).getComponent<MeshRenderer>();
        EXPECT_TRUE(mesh && mesh->visible()) << piece;
        EXPECT_FALSE(course(piece).getComponent<BoxCollider>()->isTrigger) << piece;
        EXPECT_TRUE(walker->clipMask & (1 << course(piece).layer()))
            << piece << " is not ground or ceiling to the walker";
    }
}

TEST_F(MainGameCourse, WalksToTheMarkJumpsOntoTheBoxAndCrouchesUnderTheBeam) {
    idle(1.0);
    ASSERT_TRUE(walker->grounded) << "the player lands at the spawn point";
    const Vec3 spawn = course("SpawnPoint").position();
    EXPECT_NEAR(length(flat(player->position() - spawn)), 0.0f, 0.05f);

    // The walk mark.
    const Vec3 mark = course("WalkMark").position();
    walkTo(mark);
    EXPECT_LT(length(flat(player->position() - mark)), 0.5f)
        << "at " << player->position().x << ", " << player->position().z;
    EXPECT_NEAR(feetY(), 0.0f, 0.06f);

    // Run up to the box and jump onto it.
    const Box jump = box("JumpBox");
    const Vec3 boxTop{(jump.min.x + jump.max.x) * 0.5f, jump.max.y, (jump.min.z + jump.max.z) * 0.5f};
    ASSERT_TRUE(drive(
        boxTop, 0.8f, [&] { return player->position().z >= jump.min.z - 1.6f; }, 4.0));
    jumpButton();
    ASSERT_TRUE(drive(
        boxTop, 0.8f, [&] { return walker->jumping; }, 0.2))
        << "the jump button started a jump";
    ASSERT_TRUE(drive(
        boxTop, 0.8f, [&] { return !walker->jumping && walker->grounded; }, 3.0));
    walkTo(boxTop);
    const Vec3 onBox = player->position();
    EXPECT_GT(onBox.z, jump.min.z + 0.3f);
    EXPECT_LT(onBox.z, jump.max.z);
    EXPECT_NEAR(feetY(), jump.max.y, 0.06f) << "standing on the box's top";

    // Off the far side, crouch, and under the beam.
    const Box beam = box("CrouchBeam");
    const Vec3 underBeam{(beam.min.x + beam.max.x) * 0.5f, 0, (beam.min.z + beam.max.z) * 0.5f};
    ASSERT_TRUE(drive(
        underBeam, 0.8f,
        [&] { return player->position().z >= jump.max.z + 0.6f && walker->grounded && feetY() < 0.1f; }, 4.0));
    idle(0.3);
    crouchButton();
    ASSERT_TRUE(walker->crouched);
    walkTo(underBeam);
    const Vec3 under = player->position();
    EXPECT_GT(under.z, beam.min.z + 0.3f);
    EXPECT_LT(under.z, beam.max.z - 0.3f);
    EXPECT_TRUE(walker->crouched);
    EXPECT_LT(under.y + walker->capsule->height * 0.5f, beam.min.y) << "the capsule fits under the beam";
    EXPECT_FALSE(walker->roomToStand());
    crouchButton();
    idle(0.5);
    EXPECT_TRUE(walker->crouched) << "stood up into the beam";

    // Out the far side the same press stands the player up.
    ASSERT_TRUE(drive(
        underBeam + Vec3(0, 0, 4), 0.5f, [&] { return player->position().z >= beam.max.z + 1.0f; }, 6.0));
    idle(0.5);
    crouchButton();
    EXPECT_FALSE(walker->crouched);
    EXPECT_FLOAT_EQ(fps->hitPoints, 100.0f) << "the course costs no health";
}

// A jump with nothing held goes straight up: the push that carries a running jump on must not
// throw a standing one forward.
TEST_F(MainGameCourse, AStandingJumpRisesStraightUp) {
    idle(1.0);
    ASSERT_TRUE(walker->grounded);
    const Vec3 start = player->position();
    jumpButton();
    float peak = start.y;
    for (int i = 0; i < 120 && (i < 10 || walker->jumping); ++i) {
        engine.frame(kDt);
        peak = std::max(peak, player->position().y);
    }
    idle(0.6);
    EXPECT_GT(peak - start.y, 1.2f) << "the press jumped";
    EXPECT_LT(length(flat(player->position() - start)), 0.05f)
        << "drifted to " << player->position().x << ", " << player->position().z;
    EXPECT_FLOAT_EQ(pad->yValue, 0.0f);
}

TEST_F(MainGameCourse, DamageUpdatesTheHealthReadoutAndFlashesUntilTheFlashTimeIsOver) {
    ASSERT_TRUE(MainGameUIManager::instance && MainGameUIManager::instance->healthText);
    Text& readout = *MainGameUIManager::instance->healthText;
    ASSERT_TRUE(fps->healthGuiObjInstance) << "the health readout was spawned";
    EXPECT_EQ(fps->healthGuiObjInstance->getComponentsInChildren<HealthText>(true).size(), 2u);
    EXPECT_TRUE(fps->helpGuiObjInstance && fps->helpGuiObjInstance->getComponent<HelpText>());
    EXPECT_TRUE(fps->CrosshairGuiObjInstance);
    idle(0.1);
    EXPECT_EQ(readout.text(), " 100");
    EXPECT_EQ(engine.findOfType<PainFade>(), nullptr);

    fps->ApplyDamage(25.5f);  // 74.5 shows as 74: halves go to the even neighbour
    engine.frame(kDt);
    EXPECT_EQ(readout.text(), " 74");
    PainFade* flash = engine.findOfType<PainFade>();
    ASSERT_NE(flash, nullptr) << "a hit puts a flash on the screen";
    ASSERT_TRUE(flash->texture());
    EXPECT_FLOAT_EQ(flash->texture()->pixel.a, 25.5f / 5.0f);
    EXPECT_GT(flash->strength(), 0.9f);

    idle(0.5);
    ASSERT_EQ(engine.findOfType<PainFade>(), flash);
    EXPECT_LT(flash->strength(), 0.5f) << "the flash fades";
    idle(0.4);
    EXPECT_EQ(engine.findOfType<PainFade>(), nullptr) << "the flash is gone once its time is over";

    // Two quick hits: two flashes, both gone after their time.
    fps->ApplyDamage(10);
    engine.frame(kDt);
    fps->ApplyDamage(10);
    engine.frame(kDt);
    EXPECT_EQ(readout.text(), " 54");
    idle(1.0);
    EXPECT_EQ(engine.findOfType<PainFade>(), nullptr);

    // A killing blow shows the negative value.
    fps->ApplyDamage(80);
    engine.frame(kDt);
    EXPECT_EQ(readout.text(), " -26");
}

}  // namespace
}  // namespace sl
