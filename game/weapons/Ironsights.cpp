/*
 * Decides where the gun sits, how wide the view is and how strongly the view bobs, from the
 * player's stance, movement, aim and weapon. Each update first eases the gun and the field of view
 * toward the targets left by the previous update, then chooses new ones, so a choice shows a frame
 * later. Aiming, sprinting and all other movement end in separate paths, and each passes its bob
 * speeds and amounts to the view bobs through handOver(). GunSway supplies side and raise, and
 * this class in turn reads the bobs' translateChange to move the gun.
 */
#include "game/weapons/Ironsights.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/VerticalBob.h"
#include "game/player/WorldRecenter.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"
#include "game/weapons/weapon_util.h"

#include <algorithm>
#include <cmath>

namespace sl {

void Ironsights::describe(Describe<Ironsights>& d) {
    d.SL_FIELD(SmoothMouseLook)
        .SL_FIELD(PlayerWeaponsComponent)
        .SL_FIELD(FPSWalker)
        .SL_FIELD(VerticalBob)
        .SL_FIELD(HorizontalBob)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(InputComponent)
        .SL_FIELD(WeaponBehaviorComponent)
        .SL_FIELD(playerObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(CameraObj)
        .SL_FIELD(WeapCameraObj)
        .SL_FIELD(gunObj)
        .SL_FIELD(gun)
        .SL_FIELD(mainCamTransform)
        .SL_FIELD(nextPosX)
        .SL_FIELD(nextPosY)
        .SL_FIELD(nextPosZ)
        .SL_FIELD(zPosRecNext)
        .SL_FIELD(newPosX)
        .SL_FIELD(newPosY)
        .SL_FIELD(newPosZ)
        .SL_FIELD(zPosRec)
        .SL_FIELD(dampVel)
        .SL_FIELD(recZDamp)
        .SL_FIELD(tempGunPos)
        .SL_FIELD(defaultFov)
        .SL_FIELD(sprintFov)
        .SL_FIELD(weaponCamFovDiff)
        .SL_FIELD(nextFov)
        .SL_FIELD(newFov)
        .SL_FIELD(FovSmoothSpeed)
        .SL_FIELD(dampFOV)
        .SL_FIELD(zoomMode)
        .SL_FIELD(zoomSensitivity)
        .SL_FIELD(sightsUpSnd)
        .SL_FIELD(sightsDownSnd)
        .SL_FIELD(zoomSfxState)
        .SL_FIELD(reloading)
        .SL_FIELD(sprintStrafeRoll)
        .SL_FIELD(walkStrafeRoll)
        .SL_FIELD(cameraIdleBob)
        .SL_FIELD(cameraSwimBob)
        .SL_FIELD(WalkHorizontalBobAmount)
        .SL_FIELD(WalkVerticalBobAmount)
        .SL_FIELD(WalkBobPitchAmount)
        .SL_FIELD(WalkBobRollAmount)
        .SL_FIELD(WalkBobYawAmount)
        .SL_FIELD(WalkBobSpeed)
        .SL_FIELD(CrouchHorizontalBobAmount)
        .SL_FIELD(CrouchVerticalBobAmount)
        .SL_FIELD(CrouchBobPitchAmount)
        .SL_FIELD(CrouchBobRollAmount)
        .SL_FIELD(CrouchBobYawAmount)
        .SL_FIELD(CrouchBobSpeed)
        .SL_FIELD(ProneHorizontalBobAmount)
        .SL_FIELD(ProneVerticalBobAmount)
        .SL_FIELD(ProneBobPitchAmount)
        .SL_FIELD(ProneBobRollAmount)
        .SL_FIELD(ProneBobYawAmount)
        .SL_FIELD(ProneBobSpeed)
        .SL_FIELD(ZoomHorizontalBobAmount)
        .SL_FIELD(ZoomVerticalBobAmount)
        .SL_FIELD(ZoomBobPitchAmount)
        .SL_FIELD(ZoomBobRollAmount)
        .SL_FIELD(ZoomBobYawAmount)
        .SL_FIELD(ZoomBobSpeed)
        .SL_FIELD(SprintHorizontalBobAmount)
        .SL_FIELD(SprintVerticalBobAmount)
        .SL_FIELD(SprintBobPitchAmount)
        .SL_FIELD(SprintBobRollAmount)
        .SL_FIELD(SprintBobYawAmount)
        .SL_FIELD(SprintBobSpeed)
        .SL_FIELD(horizontalGunPosAmt)
        .SL_FIELD(weaponSprintXPositionAmt)
        .SL_FIELD(HBamt)
        .SL_FIELD(HRamt)
        .SL_FIELD(HYamt)
        .SL_FIELD(HPamt)
        .SL_FIELD(GBamt)
        .SL_FIELD(gunup)
        .SL_FIELD(gunRunSide)
        .SL_FIELD(gunRunUp)
        .SL_FIELD(sprintBob)
        .SL_FIELD(sprintBobAmtX)
        .SL_FIELD(sprintBobAmtY)
        .SL_FIELD(yDampSpeed)
        .SL_FIELD(zDampSpeed)
        .SL_FIELD(bobDir)
        .SL_FIELD(bobMove)
        .SL_FIELD(sideMove)
        .SL_FIELD(switchMove)
        .SL_FIELD(climbMove)
        .SL_FIELD(jumpmove)
        .SL_FIELD(jumpAmt)
        .SL_FIELD(idleX)
        .SL_FIELD(idleY)
        .SL_FIELD(side)
        .SL_FIELD(raise)
        .SL_FIELD(gunAnimTime)
        .SL_FIELD(proneSwayX)
        .SL_FIELD(proneSwayY);
}

namespace {

// Moves `amt` toward `target` by `step`: lowered first when above, then raised when below.
void approachDownUp(float& amt, float target, float step) {
    // Both tests run in turn, so the value settles at the target or less than a step above it:
    // 0.103 toward 0.1 by 0.005 drops to 0.098 and is raised to 0.103 again.
    if (amt > target) amt -= step;
    if (amt < target) amt += step;
}
// With the tests the other way round the value settles at the target or less than a step below it:
// 0.098 toward 0.1 by 0.005 rises to 0.103 and is lowered to 0.098 again.
void approachUpDown(float& amt, float target, float step) {
    if (amt < target) amt += step;
    if (amt > target) amt -= step;
}

}  // namespace

// WeaponBehaviorComponent is not looked up here, and update() returns early for as long as it is
// empty.
void Ironsights::start() {
    mainCamTransform = weapons::mainCamera(engine());
    if (Object* cam = CameraObj.get()) SmoothMouseLook = cam->getComponent<sl::SmoothMouseLook>();
    if (Object* w = weaponObj.get()) PlayerWeaponsComponent = w->getComponent<PlayerWeapons>();
    // With playerObj unset, the object that holds this component is taken as the player.
    Object* p = playerObj ? playerObj.get() : &object();
    FPSWalker = p->getComponent<FPSRigidBodyWalker>();
    FPSPlayerComponent = p->getComponent<FPSPlayer>();
    InputComponent = p->getComponent<InputControl>();
    // The bobs sit on the main camera in this rig; look there when the body has none.
    VerticalBob = p->getComponent<sl::VerticalBob>();
    HorizontalBob = p->getComponent<sl::HorizontalBob>();
    if (Object* cam = mainCamTransform.get()) {
        if (!VerticalBob) VerticalBob = cam->getComponent<sl::VerticalBob>();
        if (!HorizontalBob) HorizontalBob = cam->getComponent<sl::HorizontalBob>();
    }
}

void Ironsights::update() {
    const Time& t = engine().time();
    const float dt = t.frameDelta;
    if (t.timeScale <= 0 || dt <= 0) return;
    FPSRigidBodyWalker* walker = FPSWalker.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    WeaponBehavior* w = WeaponBehaviorComponent.get();
    PlayerWeapons* rack = PlayerWeaponsComponent.get();
    Object* cam = mainCamTransform.get();
    Camera* mainCam = cam ? cam->getComponent<Camera>() : nullptr;
    sl::HorizontalBob* hBob = HorizontalBob.get();
    sl::VerticalBob* vBob = VerticalBob.get();
    if (!walker || !player || !w) return;
    const float time = float(t.time);
    // d100 is 1 at 100 frames a second and 2 at 50, which turns per-frame steps into steady rates.
    // f shrinks as the frame grows and cancels the d100 that handOver() puts into the bob amounts,
    // so for the vertical bob their product is 12 times the plain amount at any frame rate.
    const float d100 = dt * 100.0f;
    const float f = 0.12f / dt;

    Vec3 rate = dampVel;
    // Sideways and vertical movement share yDampSpeed; only the depth has its own speed. The
    // targets and speeds used here were set at the end of the last update.
    newPosX = smoothDamp(newPosX, nextPosX, rate.x, yDampSpeed, dt);
    newPosY = smoothDamp(newPosY, nextPosY, rate.y, yDampSpeed, dt);
    newPosZ = smoothDamp(newPosZ, nextPosZ, rate.z, zDampSpeed, dt);
    dampVel = rate;
    zPosRec = smoothDamp(zPosRec, zPosRecNext, recZDamp, 0.25f, dt);

    if (mainCam) {
        newFov = smoothDamp(mainCam->fieldOfView, nextFov, dampFOV, FovSmoothSpeed, dt);
        if (Camera* weapCam = WeapCameraObj.get()) {
            // This reads the main camera before newFov is stored below, so the weapon camera keeps
            // its fixed difference from the value of the frame before.
            weapCam->fieldOfView = mainCam->fieldOfView - weaponCamFovDiff;
            // Through the sniper's scope the eye is at the lens: the gun is not in sight.
            const FPSPlayerController* pc = FPSPlayerController::find(engine(), controller_);
            const Object* scope = pc ? pc->sniperRetcile.get() : nullptr;
            const bool scoped = scope && scope->activeInHierarchy();
            // The two flags are equal exactly when the camera is in the wrong state, so
            // setEnabled() is called only on a change.
            if (weapCam->enabled() == scoped) weapCam->setEnabled(!scoped);
        }
        mainCam->fieldOfView = newFov;
    }

    const bool zoomed = player->zoomed;
    // A shot pushes the depth target to the kick distance for 0.1 seconds, then back to 0; zPosRec
    // eases after it and is added to the gun's depth below.
    zPosRecNext = time < w->shootStartTime + 0.1f ? (zoomed ? w->kickBackAmtZoom : w->kickBackAmtUnzoom) : 0.0f;

    // The height test keeps the lowered pose while the head is still rising from a crouch: at a
    // standing height of 2, anything under 1.7 counts as low.
    const bool lowHead = walker->crouched || walker->midPos < walker->standingCamHeight * 0.85f;
    const bool gunAim = zoomed && w->isGun();
    if (!walker->moving) {
        // Only a first choice; the aiming path further down replaces it with the weapon's own zoom
        // value.
        nextFov = defaultFov;
        horizontalGunPosAmt = w->weaponUnzoomXPosition;
        if (weaponSprintXPositionAmt > 0) weaponSprintXPositionAmt -= 0.25f * dt;
        // sprintBob ends up as a divisor of the gun's bob, so a larger number means a calmer gun:
        // 96 bobs more than twice as much as 216.
        sprintBob = 96;
        if (!reloading && !zoomed && lowHead)
            bobMove = -0.005f, sideMove = -0.0125f;
        else
            bobMove = 0, sideMove = 0;
        // D divides the idle sway, so it reaches 0.00125 units at 800, twice that when swimming
        // and a sixth of it when aiming a gun.
        const float D = gunAim ? 4800.0f : walker->swimming ? 400.0f : 800.0f;
        idleX = std::sin(1.25f * time) / D;
        idleY = std::sin(1.5f * time) / D;
    } else {
        idleX = idleY = 0;
        // Two cases share this pose: an upright sprint at full standing height, and moving while
        // proneRisen is false, either prone or trying to sprint. Zooming or a fall of 0.75 or more
        // ends both.
        const bool sprintPose =
            walker->fallingDistance < 0.75f && !zoomed &&
            ((walker->sprintActive && !walker->crouched && !walker->cancelSprint &&
              walker->midPos >= walker->standingCamHeight && walker->proneRisen) ||
             (!reloading && !walker->proneRisen && !walker->crouched && (walker->prone || walker->sprintActive)));
        if (sprintPose) {
            sprintBob = 128;
            // A cancelled sprint, a reload or a jump stays in this branch but takes neutral gun
            // placement, without the sprint offset.
            if (!walker->cancelSprint && !reloading && !walker->jumping) {
                nextFov = walker->inputY != 0 && !walker->prone ? sprintFov : defaultFov;
                // moveTowards stops at the weapon's sprint offset instead of passing it; at dt
                // 0.02 it covers up to 0.32 units in a frame.
                weaponSprintXPositionAmt = moveTowards(weaponSprintXPositionAmt, w->weaponSprintXPosition, 16 * dt);
                horizontalGunPosAmt = weaponSprintXPositionAmt + w->weaponUnzoomXPosition;
                gunRunSide = 2.0f;
                // The vertical gun bob builds up during a sprint, taking about 1.6 seconds from 1
                // to 1.4. The other moving poses put it back to 1.
                if (gunRunUp < 1.4f) gunRunUp += 0.25f * dt;
                bobMove = gunup + w->weaponSprintYPosition;
            } else {
                gunRunSide = gunRunUp = 1;
                nextFov = defaultFov;
                bobMove = -0.01f;
                if (!walker->prone) switchMove = 0;
            }
        } else {
            gunRunSide = gunRunUp = 1;
            weaponSprintXPositionAmt = moveTowards(weaponSprintXPositionAmt, 0, 16 * dt);
            horizontalGunPosAmt = weaponSprintXPositionAmt + w->weaponUnzoomXPosition;
            nextFov = defaultFov;
            // Reloading is tested before aiming, so a reload started while zoomed uses the calmer
            // reload pose.
            if (reloading) {
                sprintBob = 216, bobMove = 0, sideMove = 0;
            } else if (gunAim) {
                sprintBob = 96, bobMove = 0;
            } else {
                sprintBob = 216;
                if (lowHead)
                    bobMove = -0.01f, sideMove = -0.0125f;
                else
                    bobMove = -0.005f, sideMove = 0;
            }
        }
    }

    // The sign flips the gun's bob. With no horizontal bob, or one whose wave is at 0, it is -1.
    bobDir = hBob && hBob->waveslice != 0 ? 1.0f : -1.0f;
    const bool running = walker->canRun;
    // The weapon's bob amount divides sprintBob, and the result divides the view's movement later,
    // so a larger weapon amount gives more gun movement: 128 / 2 is 64, and 128 / 4 is 32.
    sprintBobAmtX = sprintBob / (running ? w->sprintBobAmountX : w->walkBobAmountX);
    sprintBobAmtY = sprintBob / (running ? w->sprintBobAmountY : w->walkBobAmountY);

    // Crawling enlarges the gun's bob, and less so for weapons with the pistol sprint animation.
    // The factors apply only in the path without aiming.
    if (walker->allowProne && walker->midPos <= walker->crouchingCamHeight && walker->prone && walker->moving) {
        if (w->PistolSprintAnim)
            proneSwayX = 1.5f, proneSwayY = 2.5f;
        else
            proneSwayX = 3.5f, proneSwayY = 4.5f;
    } else {
        proneSwayX = proneSwayY = 1;
    }

    // Uses the positions eased at the top of this update. The recoil is added after easing, so it
    // keeps its own speed.
    tempGunPos = Vec3(newPosX, newPosY, newPosZ + zPosRec);
    if (Object* g = gun.get()) g->setLocalPosition(tempGunPos);

    // Leaving the ground lifts the gun for the first 0.175 seconds after airTime and lowers it
    // after that. A fall of more than 1.25 counts even without a jump, and a zoomed gun only drops
    // by 0.01.
    if (walker->jumping || walker->fallingDistance > 1.25f)
        jumpmove = zoomed ? -0.01f : (time < walker->airTime + 0.175f ? 0.015f : -0.025f);
    else
        jumpmove = 0;

    {
        const char* clip = w->PistolSprintAnim && running ? "PistolSprinting" : "RifleSprinting";
        const ClipState* c = gunObj ? weapons::clipNamed(gunObj->getComponent<ClipPlayer>(), clip) : nullptr;
        // Without a matching clip the time is 0, which passes the 0.35 test for aiming below.
        gunAnimTime = c ? c->normalizedTime() : 0.0f;
    }

    const float hTrans = hBob ? hBob->translateChange : 0.0f;
    const float vTrans = vBob ? vBob->translateChange : 0.0f;
    sl::SmoothMouseLook* look = SmoothMouseLook.get();
    // Wanting to zoom is not enough: the weapon must be a gun outside slot 0, past its ready time,
    // not reloading and mostly out of its sprint animation. With switchTime 10 and readyTime 0.6,
    // the sights come up only after 10.6.
    const bool aimed = zoomed && player->hitPoints > 1.0f && rack && time > rack->switchTime + w->readyTime &&
                       !reloading && gunAnimTime < 0.35f && w->isGun() && rack->currentWeapon != 0 &&
                       time > w->reloadLastStartTime + w->reloadLastTime;
    if (aimed) {
        nextFov = w->zoomFOV;
        FovSmoothSpeed = 0.09f;
        yDampSpeed = 0.09f;
        zDampSpeed = 0.15f;
        // Sway is divided by 1.5 here, so the gun drifts less from the sight line than it does at
        // the hip.
        nextPosX = idleX + w->weaponZoomXPosition + side / 1.5f + bobDir * gunRunSide * f * (hTrans / sprintBobAmtX);
        nextPosY = jumpmove + jumpAmt + climbMove + switchMove + bobMove + idleY + w->weaponZoomYPosition +
                   raise / 1.5f + bobDir * gunRunUp * f * (vTrans / sprintBobAmtY);
        nextPosZ = w->weaponZoomZPosition;
        // Set on this path and cleared on the other one, so the walker's flag follows the sights
        // and not just the zoom request.
        walker->zoomSpeed = true;
        // The flag lets the sound play once as the sights come up; the path without aiming arms it
        // again and uses the same flag for its own sound.
        if (zoomSfxState && w->isGun()) {
            if (sightsUpSnd && cam) playClipAt(sightsUpSnd, cam->position());
            zoomSfxState = false;
        }
        // Worked out from the base sensitivity each time, so the scales do not pile up from frame
        // to frame: 4 * 0.5 * 1 stays 2.
        if (look) look->sensitivityAmt = look->sensitivity * zoomSensitivity * look->aimScale;
        const float s1 = d100 * 0.005f, s2 = d100 * 0.0075f;
        // GBamt carries the sideways view bob and HBamt the vertical one on this path. The steps
        // are scaled by d100, so an amount changes by 0.5 per second at any frame rate.
        approachDownUp(GBamt, ZoomHorizontalBobAmount, s1);
        approachDownUp(HBamt, ZoomVerticalBobAmount, s1);
        approachDownUp(HPamt, ZoomBobPitchAmount, s2);
        approachDownUp(HRamt, ZoomBobRollAmount, s2);
        approachDownUp(HYamt, ZoomBobYawAmount, s2);
        float vSpeed = ZoomBobSpeed, hSpeed = ZoomBobSpeed * 0.5f;
        // Swimming halves both speeds and keeps the horizontal bob at half the vertical one.
        if (walker->swimming) vSpeed = ZoomBobSpeed * 0.5f, hSpeed = ZoomBobSpeed * 0.25f;
        handOver(vSpeed, hSpeed, HBamt, GBamt, d100);
        return;
    }
    FovSmoothSpeed = 0.18f;
    // A weapon being switched moves a little more slowly than one already in hand.
    yDampSpeed = rack && rack->switching ? 0.2f : 0.18f;
    zDampSpeed = 0.1f;
    // The lean shifts the gun sideways here but not while aiming; a leanAmt of 30 moves it by 0.5.
    nextPosX = side + idleX + sideMove + horizontalGunPosAmt + walker->leanAmt / 60.0f +
               bobDir * gunRunSide * f * (hTrans / sprintBobAmtX) * proneSwayX;
    nextPosY = raise + idleY + bobMove + climbMove + switchMove + jumpAmt + jumpmove + w->weaponUnzoomYPosition +
               bobDir * gunRunUp * f * (vTrans / sprintBobAmtY) * proneSwayY;
    nextPosZ = w->weaponUnzoomZPosition;
    walker->zoomSpeed = false;
    if (!zoomSfxState && w->isGun()) {
        if (sightsDownSnd && cam) playClipAt(sightsDownSnd, cam->position());
        zoomSfxState = true;
    }
    if (look) look->sensitivityAmt = look->sensitivity;
    const bool trigger = InputComponent && InputComponent->fireHold;
    const float s1 = d100 * 0.005f, s2 = d100 * 0.0075f;
    // Off the ground the view bob fades out instead of stopping at once: an amount of 0.05 is gone
    // in about 0.05 seconds.
    auto decay = [&] {
        if (HBamt > 0) HBamt -= d100 * 0.01f;
        if (GBamt > 0) GBamt -= d100 * 0.01f;
        if (HRamt > 0) HRamt -= d100 * 0.02f;
        if (HYamt > 0) HYamt -= d100 * 0.02f;
        if (HPamt > 0) HPamt -= d100 * 0.02f;
    };
    // Arguments come as horizontal, vertical, pitch, roll, yaw. The order matters, because all
    // five are plain floats and a swap would still compile.
    auto approach = [&](float h, float v, float pitch, float roll, float yaw) {
        approachUpDown(GBamt, h, s1);
        approachUpDown(HBamt, v, s1);
        approachUpDown(HPamt, pitch, s2);
        approachUpDown(HRamt, roll, s2);
        approachUpDown(HYamt, yaw, s2);
    };
    // Sideways input is allowed only with a strong forward or backward push, so an even diagonal
    // of 0.7 and 0.7 does not count as a sprint. Holding fire also leaves this path, even while
    // sprintActive is still set.
    if (walker->sprintActive && walker->inputY != 0 && (walker->inputX == 0 || std::abs(walker->inputY) >= 0.75f) &&
        !walker->cancelSprint && !walker->crouched && !walker->prone && walker->midPos >= walker->standingCamHeight &&
        !zoomed && !trigger) {
        if (!walker->grounded)
            decay();
        else
            approach(SprintHorizontalBobAmount, SprintVerticalBobAmount, SprintBobPitchAmount, SprintBobRollAmount,
                     SprintBobYawAmount);
        handOver(SprintBobSpeed, SprintBobSpeed * 0.5f, HBamt, GBamt, d100);
        // Has to come after the general assignment above, which it replaces with the weapon's
        // sprint depth.
        nextPosZ = w->weaponSprintZPosition;
        return;
    }
    // -1 tells handOver() to keep the current speeds. That happens in the air, and while the head
    // is still rising to standing height, when the amounts are left alone too.
    float vSpeed = -1, hSpeed = -1;
    if (!walker->grounded) {
        decay();
    } else if (walker->crouched) {
        approach(CrouchHorizontalBobAmount, CrouchVerticalBobAmount, CrouchBobPitchAmount, CrouchBobRollAmount,
                 CrouchBobYawAmount);
        vSpeed = CrouchBobSpeed, hSpeed = CrouchBobSpeed * 0.5f;
    } else if (walker->prone) {
        approach(ProneHorizontalBobAmount, ProneVerticalBobAmount, ProneBobPitchAmount, ProneBobRollAmount,
                 ProneBobYawAmount);
        vSpeed = ProneBobSpeed, hSpeed = ProneBobSpeed * 0.5f;
        // Prone ignores the weapon's own depth: the gun moves to 0.02 when input on either axis
        // passes 0.15 and rests at 0 otherwise.
        nextPosZ = std::abs(walker->inputX) > 0.15f || std::abs(walker->inputY) > 0.15f ? 0.02f : 0.0f;
    } else if (walker->midPos >= walker->standingCamHeight) {
        approach(WalkHorizontalBobAmount, WalkVerticalBobAmount, WalkBobPitchAmount,
                 walker->swimming ? 2 * WalkBobRollAmount : WalkBobRollAmount, WalkBobYawAmount);
        vSpeed = WalkBobSpeed, hSpeed = WalkBobSpeed * 0.5f;
        // Swimming halves both walking speeds, while the call above doubles the roll.
        if (walker->swimming) vSpeed = WalkBobSpeed * 0.5f, hSpeed = WalkBobSpeed * 0.25f;
    }
    // In this path the vertical bob takes the horizontal amount and the other way round.
    handOver(vSpeed, hSpeed, GBamt, HBamt, d100);
}

// Hands bob speeds (a negative speed leaves it as it is) and amounts to the view bobs.
void Ironsights::handOver(float verticalSpeed, float horizontalSpeed, float verticalAmt, float horizontalAmt,
                          float d100) {
    if (sl::VerticalBob* v = VerticalBob.get()) {
        if (verticalSpeed >= 0) v->bobbingSpeed = verticalSpeed;
        // The bob components keep these values until the next call, so every path of update() that
        // gets past its early checks has to end here, or the view would go on bobbing with amounts
        // from the previous stance.
        v->bobbingAmount = d100 * verticalAmt;
        v->rollingAmount = d100 * HRamt;
        v->yawingAmount = d100 * HYamt;
        v->pitchingAmount = d100 * HPamt;
    }
    if (sl::HorizontalBob* h = HorizontalBob.get()) {
        // Only a speed and an amount are passed on here; the roll, yaw and pitch amounts go to the
        // vertical bob alone.
        if (horizontalSpeed >= 0) h->bobbingSpeed = horizontalSpeed;
        h->bobbingAmount = d100 * horizontalAmt;
    }
}

}  // namespace sl
