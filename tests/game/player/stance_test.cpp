// [player][stance] Crouch, prone and stand-up rules, and swimming's vertical speed.
#include "player_fixture.h"

namespace sl::test {
namespace {

struct Stance : PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        floor();
        makePlayer({0, 0, 0});
        settle();
    }
};

TEST_F(Stance, PressesMoveBetweenStances) {
    press(&InputControl::crouchHold);
    EXPECT_TRUE(walker->crouched);
    EXPECT_FLOAT_EQ(walker->camDampSpeed, 0.1f);

    // Prone straight from crouched.
    press(&InputControl::proneHold);
    EXPECT_TRUE(walker->prone);
    EXPECT_FALSE(walker->crouched);
    seconds(0.5);
    EXPECT_NEAR(walker->capsule->height, walker->crouchingCapsuleHeight / 1.15f, 1e-4f);
    EXPECT_FLOAT_EQ(walker->midPos, walker->proneCamHeight);

    // Crouch from prone, then a second crouch press stands up.
    press(&InputControl::crouchHold);
    EXPECT_TRUE(walker->crouched);
    EXPECT_FALSE(walker->prone);
    seconds(0.5);
    press(&InputControl::crouchHold);
    EXPECT_FALSE(walker->crouched);
    seconds(0.5);
    EXPECT_NEAR(walker->capsule->height, walker->standingCapsuleheight, 1e-4f);
    EXPECT_FLOAT_EQ(walker->midPos, walker->standingCamHeight);

    // Holding the button does nothing more than the press.
    input->crouchHold = true;
    seconds(0.5);
    EXPECT_TRUE(walker->crouched);
    input->crouchHold = false;
    frames(1);
    EXPECT_TRUE(walker->crouched);
}

TEST_F(Stance, FromProneUnderALowRoofCrouchingWorksButStandingDoesNot) {
    press(&InputControl::proneHold);
    seconds(0.6);
    // A roof 1.7 above the floor: room for the crouching capsule (1.375), not the standing one.
    box("Roof", {0, 1.7f + 0.2f, 0}, {6, 0.4f, 6});
    frames(2);
    press(&InputControl::proneHold);
    EXPECT_TRUE(walker->prone) << "stood up into the roof";
    press(&InputControl::crouchHold);
    EXPECT_TRUE(walker->crouched);
    EXPECT_FALSE(walker->prone);
    EXPECT_FLOAT_EQ(walker->camDampSpeed, 0.25f);
}

TEST_F(Stance, JumpStandsACrouchedPlayerUpAndHoldsTheJumpBack) {
    press(&InputControl::crouchHold);
    ASSERT_TRUE(walker->crouched);
    seconds(0.5);
    const double t = engine.time().time;
    input->jumpHold = input->jumpPress = true;
    frames(1);
    input->jumpPress = false;
    EXPECT_FALSE(walker->crouched);
    EXPECT_NEAR(walker->landStartTime, static_cast<float>(t + kFrame), 1e-3f);
    EXPECT_FALSE(walker->jumping) << "the same press must not also jump";
    input->jumpHold = false;

    // Without prone allowed, jump no longer stands the player up, and prone does nothing.
    walker->allowProne = false;
    seconds(0.5);
    press(&InputControl::crouchHold);
    ASSERT_TRUE(walker->crouched);
    input->jumpHold = true;
    frames(3);
    input->jumpHold = false;
    EXPECT_TRUE(walker->crouched);
    press(&InputControl::proneHold);
    EXPECT_FALSE(walker->prone);
}

TEST_F(Stance, StartingToSprintStandsACrouchedPlayerUp) {
    press(&InputControl::crouchHold);
    ASSERT_TRUE(walker->crouched);
    input->moveY = 1;
    input->sprintHold = true;
    seconds(0.3);
    EXPECT_FALSE(walker->crouched);
    EXPECT_TRUE(walker->sprintActive);
}

TEST_F(Stance, SwimmingRisesSinksAndFloatsWithTheButtons) {
    walker->swimming = true;  // as a water volume sets them
    walker->inWater = true;
    walker->swimStartTime = static_cast<float>(engine.time().time) - 1.0f;
    player->setPosition({0, 10, 0});
    struct Case {
        bool below, jump, crouch;
        float vertical;
    };
    const Case cases[] = {
        {true, true, false, 3.0f},    // swim up
        {true, false, true, -3.0f},   // dive
        {true, false, false, -0.2f},  // sink slowly
        {false, false, false, 0.0f},  // float at the surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical);
        walker->belowWater = c.below;
        input->jumpHold = c.jump;
        input->crouchHold = c.crouch;
        seconds(2.0);  // eased at 4 per second
        EXPECT_NEAR(walker->swimmingVerticalSpeed, c.vertical, 1e-4f);
        EXPECT_NEAR(body->velocity().y, c.vertical, 0.02f);
        EXPECT_TRUE(walker->grounded);
    }
}

}  // namespace
}  // namespace sl::test
