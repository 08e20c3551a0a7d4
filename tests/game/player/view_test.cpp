// [player][view] Look, lean, camera placement and footsteps.
#include "engine/audio/audio.h"
#include "game/player/VerticalBob.h"
#include "player_fixture.h"

#include <cmath>

namespace sl::test {
namespace {

struct View : ListeningPlayerWorld {};

// The player follows the rig's yaw, so one heading has to show up on both: the y of spawnRotation,
// 120, within half a degree after three frames. The stored level number is set before the player
// is made.
TEST_F(View, EachLevelStartsFacingItsOwnHeading) {
    store.setInt("levelSelected", 3);
    floor();
    makePlayer({0, 0, 0});
    look->spawnRotation = {0.0f, 45.0f, 120.0f};
    frames(3);
    EXPECT_NEAR(toEuler(camRig->rotation()).y, 120.0f, 0.5f);
    EXPECT_NEAR(toEuler(player->rotation()).y, 120.0f, 0.5f);  // the body follows the rig's yaw
}

TEST_F(View, LookInputTurnsByItsScaledAmountAndPitchStopsAt85) {
    floor();
    makePlayer({0, 0, 0});
    frames(2);
    // The drag comes to 0.667, and the look script multiplies it by 4 again, which gives the 2.67
    // degrees expected below.
    const float drag = 10.0f / 60.0f * 4.0f;  // one 10-pixel drag in a 1/60 s frame, as the input maps it
    input->lookX = drag;
    frames(1);
    input->lookX = 0;
    EXPECT_NEAR(look->rotationX, drag * 4.0f, 1e-4f);
    EXPECT_NEAR(drag * 4.0f, 2.67f, 0.01f);
    frames(10);
    EXPECT_NEAR(deltaAngle(0.0f, toEuler(camRig->rotation()).y), 2.67f, 0.05f);

    input->lookY = 5.0f;
    frames(40);
    EXPECT_FLOAT_EQ(look->inputY, 85.0f);
    input->lookY = -5.0f;
    // Twice as many frames as the upward hold, because pitch now has to cross 170 degrees from one
    // limit to the other.
    frames(80);
    EXPECT_FLOAT_EQ(look->inputY, -85.0f);
    EXPECT_EQ(SmoothMouseLook::ClampAngle(370.0f, -360, 360), 10.0f);
    // Two whole turns come off here: -725 + 720 = -5. Taking off a single turn would leave -365,
    // still outside the range.
    EXPECT_EQ(SmoothMouseLook::ClampAngle(-725.0f, -360, 360), -5.0f);
}

TEST_F(View, LeaningShiftsTheCameraUnlessAWallIsInTheWay) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    input->leanRightHold = true;
    seconds(0.4);
    EXPECT_FLOAT_EQ(walker->leanAmt, walker->leanDistance);
    EXPECT_NEAR(walker->leanPos, 0.75f, 0.75f * 0.01f);
    seconds(0.6);
    EXPECT_NEAR(camera->position().x - player->position().x, 0.75f, 0.03f);
    input->leanRightHold = false;
    seconds(1.0);
    EXPECT_NEAR(walker->leanPos, 0.0f, 0.01f);

    // The wall's near face is at x = 0.8, closer than a full lean reaches, so the right lean is
    // refused outright while the left one stays free.
    box("Wall", {0.5f + 0.4f, 1.0f, 0}, {0.2f, 3, 3});  // 0.3 from the body's side
    frames(2);
    input->leanRightHold = true;
    seconds(0.4);
    EXPECT_EQ(walker->leanAmt, 0.0f);
    input->leanRightHold = false;
    input->leanLeftHold = true;
    seconds(0.4);
    EXPECT_FLOAT_EQ(walker->leanAmt, -walker->leanDistance);
}

TEST_F(View, AfterAJumpTheGunDipsAndComesBackUp) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    auto* kick = camera->getComponent<CameraKick>();
    input->jumpPress = input->jumpHold = true;
    frames(1);
    input->jumpPress = input->jumpHold = false;
    // Waiting for landState to drop first keeps the next wait from being met by the state left
    // over from before take-off.
    ASSERT_TRUE(until([&] { return kick->landState == false; }, 1.0));
    ASSERT_TRUE(until([&] { return !walker->jumping && kick->landState; }, 3.0));
    float lowest = 0;
    double t = 0;
    for (; t < 0.5; t += kFrame) {
        lowest = std::min(lowest, kick->landValue);
        frames(1);
    }
    // Down at 20 per second for half of the 0.35 s dip, then back up, then reset.
    EXPECT_NEAR(lowest, -20.0f * 0.175f, 0.45f);
    // The loop covers 0.5 s, longer than the 0.35 s dip, so both values must be back at exactly
    // zero.
    EXPECT_EQ(kick->landValue, 0.0f);
    EXPECT_EQ(kick->gunDown, 0.0f);
}

TEST_F(View, OneFootstepPerBobCycleFromTheSurfaceUnderfoot) {
    floor();
    // The plate is 40 long and centred on z = 45, so it begins at z = 25. The wait for z > 27
    // below puts the player clearly on it before metal steps are counted.
    Object* plate = box("Plate", {0, 0.05f, 45}, {6, 0.1f, 40}, kWorldLayer, "Metal");
    (void)plate;
    makePlayer({0, 0, 0});
    auto* bob = camera->addComponent<VerticalBob>();
    bob->playerObj = player;
    bob->bobbingSpeed = 8.0f;  // one cycle every 2π/8 s at full input
    bob->bobbingAmount = 0.02f;
    auto* steps = player->getComponent<Footsteps>();
    steps->dirtSteps = {clip("dirt1"), clip("dirt2")};
    steps->metalSteps = {clip("metal1")};
    settle();

    seconds(2.0);
    EXPECT_EQ(sounds->starts().size(), 0u) << "standing still makes no steps";

    input->moveY = 1;
    seconds(1.0);  // up to speed on dirt
    sounds->clearStarts();
    const double cycle = 2.0 * kPi / 8.0;
    // A cycle lasts about 0.785 s. Counting over whole cycles gives the same number of steps
    // whatever the bob's phase when the count starts.
    seconds(cycle * 4 + kFrame);
    EXPECT_EQ(played("dirt1") + played("dirt2"), 4u);
    EXPECT_EQ(played("metal1"), 0u);

    ASSERT_TRUE(until([&] { return player->position().z > 27.0f; }, 8.0));
    sounds->clearStarts();
    seconds(cycle * 3 + kFrame);
    EXPECT_EQ(steps->materialType, "Metal");
    EXPECT_EQ(played("metal1"), 3u);
}

}  // namespace
}  // namespace sl::test
