// [mission][input] The input mapping: touch values copied from the controller on "GameManager",
// the look stick's radial dead zone, the D-pad edges and the button-style direction values.
#include "engine/input/input.h"
#include "tests/game/mission/mission_fixture.h"

namespace sl::mission_test {
namespace {

// Feeds raw keys, pad input and touch values in at one end and reads the fields of InputControl at
// the other. The engine's Input is installed with the shipped bindings first, then the touch
// controller and the InputControl are created. Most tests inject a state, step one frame and
// compare, because the fields are refreshed once per frame; the aim hold is the exception, written
// straight by the controller's button handlers.
class InputControlTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        in = installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        ASSERT_NE(in, nullptr);
        // Proves that the bindings were really loaded. A fatal failure in SetUp also keeps the
        // test body from running on a null or empty input.
        ASSERT_TRUE(in->hasButton("Crouch"));
        // No pointer to this controller is handed to the InputControl, which has to find it by
        // itself.
        controller = obj("GameManager")->addComponent<FPSPlayerController>();
        input = obj("Player")->addComponent<InputControl>();
    }
    Input* in = nullptr;
};

struct StickCase {
    Vec2 v;
    Vec2 out;
};

TEST_F(InputControlTest, TheLookStickDeadZoneIsRadialAndRescaled) {
    const StickCase cases[] = {{{0.2f, 0}, {0, 0}},         {{0.625f, 0}, {0.5f, 0}}, {{1, 0}, {1, 0}},
                               {{0, -0.625f}, {0, -0.5f}}, {{0.15f, 0.15f}, {0, 0}}, {{0, 0}, {0, 0}}};
    for (const StickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y);
        Vec2 got = InputControl::applyDeadzone(c.v, 0.25f);
        EXPECT_NEAR(got.x, c.out.x, 1e-5f);
        EXPECT_NEAR(got.y, c.out.y, 1e-5f);
    }
    // The same deflection sent through the pad gives the same 0.5, so the per-frame path uses a
    // zone of 0.25 too.
    in->injectPadAxis(PadAxis::RightX, 0.625f);
    frames(1);
    EXPECT_NEAR(input->lookInput.x, 0.5f, 1e-4f);
}

TEST_F(InputControlTest, TouchValuesAreCopiedFromTheControllerEachFrame) {
    controller->xValue = -0.5f;
    controller->yValue = 0.75f;
    controller->xLook = 10;
    controller->yLook = -3;
    controller->fireHold = true;
    controller->actionPress = true;
    controller->changeWeapon = true;
    controller->jumpHold = true;
    controller->reloadPress = true;
    controller->sprintHold = true;
    controller->OnPointerDownCrouchButton();
    frames(1);
    EXPECT_EQ(input->moveX, -0.5f);
    EXPECT_EQ(input->moveY, 0.75f);
    EXPECT_NEAR(input->lookX, 10 * kDt * 4, 1e-4);  // about 0.667 for a 10-pixel drag
    EXPECT_NEAR(input->lookY, -3 * kDt * 4, 1e-4);
    // Two names change on the way: actionPress arrives as useHold, and changeWeapon as
    // selectNextPress.
    EXPECT_TRUE(input->fireHold && input->useHold && input->selectNextPress && input->jumpHold);
    EXPECT_TRUE(input->reloadPress && input->sprintHold && input->crouchHold);
    controller->xLook = controller->yLook = 0;  // finger off the pad
    controller->fireHold = false;
    controller->OnPointerUpCrouchButton();
    frames(1);
    // Compared exactly: the look value follows the drag of the current frame, with no smoothing or
    // remainder.
    EXPECT_EQ(input->lookX, 0.0f);
    EXPECT_FALSE(input->crouchHold);
    EXPECT_EQ(input->lookY, 0.0f);
    EXPECT_FALSE(input->fireHold);
}

TEST_F(InputControlTest, LeftAndRightTogetherGiveZeroWithBothHeld) {
    in->injectKey(Key::A, true);
    in->injectKey(Key::D, true);
    in->injectKey(Key::W, true);
    frames(1);
    // Opposite keys cancel in xValue only; the two hold flags stay independent. Once A is up, D
    // alone gives +1.
    EXPECT_TRUE(input->leftHold && input->rightHold);
    EXPECT_EQ(input->xValue, 0.0f);
    EXPECT_EQ(input->yValue, 1.0f);
    in->injectKey(Key::A, false);
    frames(1);
    EXPECT_EQ(input->xValue, 1.0f);
}

TEST_F(InputControlTest, TheDpadReportsAPressOnTheFirstFrameOnlyAndAgainAfterARelease) {
    std::vector<bool> presses;
    in->injectPadButton(PadButton::DpadRight, true);
    for (int i = 0; i < 3; ++i) {
        frames(1);
        presses.push_back(input->xboxDpadRightPress);
        EXPECT_TRUE(input->xboxDpadRightHold);
    }
    in->injectPadButton(PadButton::DpadRight, false);
    // The release needs a frame of its own, so that the button is seen up before it goes down
    // again and counts as a new press.
    frames(1);
    EXPECT_FALSE(input->xboxDpadRightHold);
    in->injectPadButton(PadButton::DpadRight, true);
    frames(1);
    presses.push_back(input->xboxDpadRightPress);
    EXPECT_EQ(presses, (std::vector<bool>{true, false, false, true}));
}

TEST_F(InputControlTest, NamedButtonsFillTheirFieldsAndPressesLastOneFrame) {
    in->injectKey(Key::C, true);
    in->injectKey(Key::G, true);
    in->injectKey(Key::Num3, true);
    frames(1);
    EXPECT_TRUE(input->crouchHold);
    EXPECT_TRUE(input->dropPress);
    EXPECT_TRUE(input->selectWeap3Press);
    // The keys are still down in this second frame, which is what separates a hold from a
    // one-frame press.
    frames(1);
    EXPECT_TRUE(input->crouchHold);
    EXPECT_FALSE(input->dropPress);
    EXPECT_FALSE(input->selectWeap3Press);
}

TEST_F(InputControlTest, TheAimHoldIsLeftToTheControllersButton) {
    controller->player = &input->object();
    controller->OnPointerDownHolsterButton();
    // Several frames pass to show that the per-frame copy does not overwrite zoomHold. The release
    // below takes effect without any frame.
    frames(3);
    EXPECT_TRUE(input->zoomHold);
    controller->OnPointerUpHolsterButton();
    EXPECT_FALSE(input->zoomHold);
}

}  // namespace
}  // namespace sl::mission_test
