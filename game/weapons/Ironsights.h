// Places the held weapon every frame (rest, aimed, sprint, kick-back, switch and climb dips,
// idle drift and footstep bob), blends the world and weapon cameras' field of view, sets the
// look sensitivity while aiming, plays the sights sounds and hands bob amounts to the view bobs.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class SmoothMouseLook;
class PlayerWeapons;
class FPSRigidBodyWalker;
class VerticalBob;
class HorizontalBob;
class FPSPlayer;
class InputControl;
class WeaponBehavior;
class Camera;
class FPSPlayerController;

// Doubles as a shared board for the other weapon classes: PlayerWeapons writes the current slot
// and the switch dip into it, and WeaponBehavior writes the climb dip and the reload flag, which
// both of them also read back.
class Ironsights final : public Component {
    SL_COMPONENT(Ironsights)
public:
    // How aiming is operated (read by the player state): hold, toggle or both.
    enum zoomType : int { hold = 0, toggle = 1, both = 2 };

    // Some members carry the name of their own class, so the type is written sl::SmoothMouseLook;
    // inside this class the bare name means the member.
    Ref<sl::SmoothMouseLook> SmoothMouseLook;
    Ref<PlayerWeapons> PlayerWeaponsComponent;
    Ref<FPSRigidBodyWalker> FPSWalker;
    Ref<sl::VerticalBob> VerticalBob;
    Ref<sl::HorizontalBob> HorizontalBob;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<InputControl> InputComponent;
    // The component of the slot that SelectWeapon activated last; null when that slot carries
    // none.
    Ref<WeaponBehavior> WeaponBehaviorComponent;
    ObjectRef playerObj, weaponObj, CameraObj;
    Ref<Camera> WeapCameraObj;
    // SelectWeapon points both of these at the same slot object.
    ObjectRef gunObj, gun;
    ObjectRef mainCamTransform;
    float nextPosX = 0, nextPosY = 0, nextPosZ = 0;
    float zPosRecNext = 0;
    float newPosX = 0, newPosY = 0, newPosZ = 0, zPosRec = 0;
    Vec3 dampVel{0};
    float recZDamp = 0;
    Vec3 tempGunPos{0};
    float defaultFov = 75.0f;
    float sprintFov = 85.0f;
    float weaponCamFovDiff = 20.0f;
    float nextFov = 75.0f, newFov = 75.0f;
    float FovSmoothSpeed = 0.15f;
    float dampFOV = 0;
    int zoomMode = both;
    float zoomSensitivity = 0.5f;
    AudioClipRef sightsUpSnd, sightsDownSnd;
    bool zoomSfxState = true;
    // Raised by WeaponBehavior::Reload and lowered when the reload ends, is broken off, is cut
    // short by a shot or gives way to a switch. A weapon that loads its whole magazine at once
    // refuses to fire while it is set.
    bool reloading = false;
    float sprintStrafeRoll = 2.0f, walkStrafeRoll = 1.0f;
    bool cameraIdleBob = true, cameraSwimBob = true;
    float WalkHorizontalBobAmount = 0.11f, WalkVerticalBobAmount = 0.075f, WalkBobPitchAmount = 0.0175f,
          WalkBobRollAmount = 0.01f, WalkBobYawAmount = 0.01f, WalkBobSpeed = 12.0f;
    float CrouchHorizontalBobAmount = 0.11f, CrouchVerticalBobAmount = 0.075f, CrouchBobPitchAmount = 0.025f,
          CrouchBobRollAmount = 0.055f, CrouchBobYawAmount = 0.055f, CrouchBobSpeed = 8.0f;
    float ProneHorizontalBobAmount = 0.25f, ProneVerticalBobAmount = 0.075f, ProneBobPitchAmount = 0.04f,
          ProneBobRollAmount = 0.03f, ProneBobYawAmount = 0.1f, ProneBobSpeed = 8.0f;
    float ZoomHorizontalBobAmount = 0.016f, ZoomVerticalBobAmount = 0.0075f, ZoomBobPitchAmount = 0.001f,
          ZoomBobRollAmount = 0.008f, ZoomBobYawAmount = 0.008f, ZoomBobSpeed = 8.0f;
    float SprintHorizontalBobAmount = 0.135f, SprintVerticalBobAmount = 0.16f, SprintBobPitchAmount = 0.12f,
          SprintBobRollAmount = 0.075f, SprintBobYawAmount = 0.075f, SprintBobSpeed = 19.0f;
    float horizontalGunPosAmt = -0.02f;
    float weaponSprintXPositionAmt = 0;
    float HBamt = 0.075f, HRamt = 0.125f, HYamt = 0.125f, HPamt = 0.1f, GBamt = 0.075f;
    float gunup = 0.015f;
    float gunRunSide = 1.0f, gunRunUp = 1.0f;
    float sprintBob = 0;
    float sprintBobAmtX = 0, sprintBobAmtY = 0;
    float yDampSpeed = 0, zDampSpeed = 0;
    float bobDir = 0;
    float bobMove = 0, sideMove = 0;
    // -0.4 while the old weapon goes down, or -1.2 if that weapon has a melee swing delay;
    // SelectWeapon sets it back to 0 when it activates the new slot 0.2 s later.
    float switchMove = 0;
    // Written by WeaponBehavior::raisedStep in the physics step: -0.4 for a climb, -1.4 for a
    // melee weapon, and 0 once the weapon is no longer hidden.
    float climbMove = 0;
    float jumpmove = 0;
    float jumpAmt = 0;
    float idleX = 0, idleY = 0;
    float side = 0, raise = 0;
    float gunAnimTime = 0;
    float proneSwayX = 0, proneSwayY = 0;

    static void describe(Describe<Ironsights>& d);
    void start() override;
    void update() override;

private:
    Ref<FPSPlayerController> controller_;
    void handOver(float verticalSpeed, float horizontalSpeed, float verticalAmt, float horizontalAmt, float d100);
};

}  // namespace sl
