// [player][movement] The movement step in a small physics world: speeds, jumps, falls, walls,
// stance under a ceiling, the prone look lock and carriers.
#include "player_fixture.h"

#include <cmath>

namespace sl::test {
namespace {

// Drives the walker by writing the input component's fields, stepping 50 frames a second and
// reading back the walker's state and the player's position. Each test builds its floor first,
// then the player, and calls settle() where it has to start from rest. Tables of cases either
// rebuild the world with reset() or keep one player and bring it back to a known state between
// rows. Waits for a motion are asserted, so a test stops where that motion fails to happen.
struct Movement : PlayerWorld {};

// Horizontal distance covered in `s` seconds.
float travelled(PlayerWorld& w, double s) {
    const Vec3 a = w.player->position();
    w.seconds(s);
    const Vec3 b = w.player->position();
    return glm::length(Vec3(b.x - a.x, 0, b.z - a.z));
}

TEST_F(Movement, EachGaitSettlesAtItsSpeed) {
    struct Case {
        const char* name;
        float moveX, moveY;
        bool sprint;
        float expected;
    };
    const Case cases[] = {
        {"walk", 0, 1, false, 4.0f},
        {"sprint", 0, 1, true, 9.0f},
        {"strafe", 1, 0, false, 4.0f * 0.8f},
        {"diagonal", 1, 1, false, 4.0f},  // each axis scaled by 0.7071
        {"backward", 0, -1, false, 4.0f * 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh world, so no speed or sprint carries over. reset() nulls the rig
        // pointers, so makePlayer() must follow before they are used.
        reset();
        floor(0, {0, 0, 0}, {400, 1, 400});
        makePlayer({0, 0, 0});
        settle();
        input->moveX = c.moveX;
        input->moveY = c.moveY;
        input->sprintHold = c.sprint;
        seconds(2.0);  // input smoothing and speed easing
        const float v = travelled(*this, 1.0);
        EXPECT_NEAR(v, c.expected, c.expected * 0.04f);
        EXPECT_EQ(walker->canRun, c.sprint);
        // The eased base speed steps around its target inside a +-0.1 band.
        EXPECT_NEAR(walker->speed, c.sprint ? 9.0f : 4.0f, 0.25f);
    }
}

TEST_F(Movement, InBothModeATapTogglesSprintAndAHoldEndsItAtRelease) {
    floor(0, {0, 0, 0}, {400, 1, 400});
    makePlayer({0, 0, -150});
    settle();
    input->moveY = 1;
    seconds(0.5);
    struct Case {
        double held;
        bool onAfterRelease;
    };
    for (const Case& c : {Case{0.3, true}, Case{0.6, false}}) {
        SCOPED_TRACE(c.held);
        // Only the second row gets here with sprint on, since the 0.3 s tap before it latched it.
        // press() holds for two frames, 0.04 s, which is itself a tap.
        if (walker->sprintActive) {  // a tap switches it off again
            press(&InputControl::sprintHold);
            seconds(0.5);
        }
        ASSERT_FALSE(walker->sprintActive);
        input->sprintHold = true;
        seconds(c.held);
        EXPECT_TRUE(walker->sprintActive);
        input->sprintHold = false;
        seconds(0.2);
        EXPECT_EQ(walker->sprintActive, c.onAfterRelease);
    }
}

TEST_F(Movement, SprintRunsOutOfStaminaAndRefillsAfterThePause) {
    floor(0, {0, 0, 0}, {400, 1, 400});
    makePlayer({0, 0, -150});
    settle();
    input->moveY = 1;
    input->sprintHold = true;
    seconds(4.0);
    EXPECT_TRUE(walker->canRun);
    ASSERT_TRUE(until([&] { return !walker->canRun; }, 2.0));
    EXPECT_LE(walker->staminaForSprintAmt, 0.0f);
    EXPECT_TRUE(walker->staminaDepleted);
    input->sprintHold = false;
    input->moveY = 0;
    seconds(2.5);
    EXPECT_LE(walker->staminaForSprintAmt, 0.0f);  // the refill waits out sprintRegenTime
    seconds(1.0);
    // Still empty 2.5 s after the release and full at 3.5 s, so the refill completes between the
    // two.
    EXPECT_FLOAT_EQ(walker->staminaForSprintAmt, walker->staminaForSprint);
}

TEST_F(Movement, JumpReachesItsHeightAndIsHeldBackRightAfterALanding) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    const float restY = player->position().y;
    // This is the speed that would climb jumpSpeed units against the walker's gravity alone, from
    // v * v = 2 * g * h. Here 9.487 squared is 90, so jumpSpeed times gravity is 45.
    const float takeOff = std::sqrt(2.0f * walker->jumpSpeed * static_cast<float>(walker->gravity));
    EXPECT_NEAR(takeOff, 9.487f, 0.001f);

    input->jumpPress = input->jumpHold = true;
    frames(1);
    input->jumpPress = input->jumpHold = false;
    ASSERT_TRUE(walker->jumping);
    EXPECT_NEAR(body->velocity().y, takeOff, 1e-3f);
    float peak = restY;
    // until() runs the lambda before each frame, so the peak is sampled all the way to the
    // landing.
    ASSERT_TRUE(until(
        [&] {
            peak = std::max(peak, player->position().y);
            return !walker->jumping;
        },
        3.0));
    // The body rises against the engine's gravity plus the walker's own, integrated in fixed
    // steps (which shave about half a step of rise off the continuous peak).
    const float g = -physics.gravity().y + static_cast<float>(walker->gravity);
    const float dt = engine.time().fixedDelta;
    EXPECT_NEAR(peak - restY, takeOff * takeOff / (2.0f * g) - takeOff * dt * 0.5f, 0.03f);

    // Just landed: a fresh press is refused until antiBunnyHopFactor has passed.
    input->jumpPress = true;
    frames(1);
    input->jumpPress = false;
    EXPECT_FALSE(walker->jumping);
    // Shows that the refused press fell inside the pause; any later, the refusal would need
    // another cause.
    EXPECT_LT(static_cast<float>(engine.time().time), walker->landStartTime + walker->antiBunnyHopFactor);
    seconds(0.4);
    input->jumpPress = true;
    frames(1);
    input->jumpPress = false;
    EXPECT_TRUE(walker->jumping);
}

TEST_F(Movement, FallDamageIsChargedOnlyPastTheThreshold) {
    struct Case {
        float drop;
        float damage;
    };
    // Past the threshold the charge is twice the whole drop, 8 giving 16, not just the part beyond
    // it. The limit lies between 5 and 8.
    for (const Case& c : {Case{10.0f, 20.0f}, Case{8.0f, 16.0f}, Case{5.0f, 0.0f}}) {
        SCOPED_TRACE(c.drop);
        reset();
        floor();
        makePlayer({0, c.drop, 0});
        ASSERT_TRUE(until([&] { return walker->grounded && !walker->falling; }, 4.0));
        frames(2);
        EXPECT_NEAR(100.0f - fps->hitPoints, c.damage, 0.6f);
    }
}

TEST_F(Movement, AWallStopsForwardInputButNotBackward) {
    floor();
    box("Wall", {0, 1.5f, 3.0f}, {6, 3, 0.4f});
    makePlayer({0, 0, 0});
    settle();
    input->moveY = 1;
    seconds(2.0);
    const float zAtWall = player->position().z;
    // The wall's near face is at 3 - 0.2 = 2.8, and the body's centre must stay 0.45 short of it.
    EXPECT_LT(zAtWall, 3.0f - 0.2f - 0.45f);
    EXPECT_GT(zAtWall, 2.0f);
    // moveY is still 1 here, so the walker itself has cut its forward input to 0.
    EXPECT_EQ(walker->inputY, 0.0f);
    EXPECT_EQ(walker->InputYLerpSpeed, 128.0f);

    input->moveY = -1;
    seconds(1.0);
    EXPECT_EQ(walker->inputY, -1.0f);
    EXPECT_LT(player->position().z, zAtWall - 1.0f);
}

TEST_F(Movement, CrouchedUnderALowCeilingCannotStandUntilOutInTheOpen) {
    floor();
    // A beam 1.6 above the floor over z in [2, 4]: too low to stand, high enough to crouch.
    box("Beam", {0, 1.8f, 3.0f}, {6, 0.4f, 2.0f});
    makePlayer({0, 0, 0});
    settle();
    press(&InputControl::crouchHold);
    EXPECT_TRUE(walker->crouched);
    seconds(0.5);
    EXPECT_NEAR(walker->capsule->height, walker->crouchingCapsuleHeight, 1e-4f);

    input->moveY = 1;
    // z = 3 is the middle of the beam; the 0.3 s after letting go must not carry the player past
    // its far edge at 4.
    ASSERT_TRUE(until([&] { return player->position().z > 3.0f; }, 6.0));
    input->moveY = 0;
    seconds(0.3);
    EXPECT_FALSE(walker->roomToStand());
    press(&InputControl::crouchHold);
    EXPECT_TRUE(walker->crouched) << "stood up into the beam";

    input->moveY = 1;
    ASSERT_TRUE(until([&] { return player->position().z > 5.5f; }, 6.0));
    input->moveY = 0;
    seconds(0.3);
    press(&InputControl::crouchHold);
    EXPECT_FALSE(walker->crouched);
    seconds(0.5);
    EXPECT_NEAR(walker->capsule->height, walker->standingCapsuleheight, 1e-4f);
}

TEST_F(Movement, ProneLookingUpFreezesMovement) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    press(&InputControl::proneHold);
    ASSERT_TRUE(walker->prone);
    look->setEnabled(false);  // hold the pitch where the test puts it

    struct Case {
        float pitch;
        bool moves;
    };
    // The frozen row comes first, so the second also shows that the freeze lifts once the pitch
    // drops. The limit lies between 10 and 30 degrees.
    for (const Case& c : {Case{30.0f, false}, Case{10.0f, true}}) {
        SCOPED_TRACE(c.pitch);
        look->inputY = c.pitch;
        input->moveY = 1;
        input->moveX = 1;
        const float d = travelled(*this, 1.0);
        input->moveY = input->moveX = 0;
        seconds(0.5);
        if (c.moves)
            EXPECT_GT(d, 0.2f);  // prone and crouch factors leave about 0.6 per second
        else
            EXPECT_LT(d, 0.02f);
    }
}

TEST_F(Movement, ACarrierTakesTheStandingPlayerAlong) {
    floor();
    // The lift's top is at 0.25 + 0.25 = 0.5, where makePlayer() puts the feet.
    Object* lift = box("Lift", {0, 0.25f, 0}, {4, 0.5f, 4}, FPSRigidBodyWalker::kCarrierLayer);
    makePlayer({0, 0.5f, 0});
    settle();
    ASSERT_EQ(player->parent(), lift);
    EXPECT_TRUE(walker->parentState);
    const Vec3 start = player->position();
    for (int i = 0; i < 50; ++i) {  // 1 unit along x in one second
        // The lift has no body and the player's capsule no friction, so the ride has to come
        // through the parent link asserted above.
        lift->setPosition(lift->position() + Vec3(0.02f, 0, 0));
        frames(1);
    }
    EXPECT_NEAR(player->position().x - start.x, 1.0f, 0.1f);
    EXPECT_NEAR(player->position().z, start.z, 0.05f);
}

}  // namespace
}  // namespace sl::test
