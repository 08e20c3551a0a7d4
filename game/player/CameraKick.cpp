/*
 * Places the camera in the late step: lateUpdate eases an anchor towards the player, puts the
 * camera and its parent rig on it, then builds the tilt from bob angles, clip kicks, lean and
 * strafe. It reads lean, input and jump state from the walker and zoom from FPSPlayer, and passes
 * a landing dip on to Ironsights. start has to cache those components first; without a playerObj
 * nothing moves.
 */
#include "game/player/CameraKick.h"
#include "game/weapons/Ironsights.h"

#include "engine/anim/clip_player.h"
#include "engine/core/engine.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/WorldRecenter.h"

namespace sl {

void CameraKick::describe(Describe<CameraKick>& d) {
    d.SL_FIELD(gun)
        .SL_FIELD(weaponObj)
        .SL_FIELD(playerObj)
        .SL_FIELD(CameraYawAmt)
        .SL_FIELD(CameraPitchAmt)
        .SL_FIELD(CameraRollAmt)
        .SL_FIELD(landTime)
        .SL_FIELD(landAmt)
        .SL_FIELD(camSmoothSpeed);
}

// The anchor begins at the player's position, so smoothDamp does not sweep the camera in from the
// origin on the first frames.
void CameraKick::start() {
    startTime_ = static_cast<float>(engine().time().time);
    if (!playerObj) return;
    FPSWalkerComponent = playerObj->getComponent<FPSRigidBodyWalker>();
    FPSPlayerComponent = playerObj->getComponent<FPSPlayer>();
    WorldRecenterComponent = playerObj->getComponent<WorldRecenter>();
    IronsightsComponent = playerObj->getComponent<Ironsights>();
    tempLerpPos = targetPos = playerObj->position();
}

void CameraKick::lateUpdate() {
    const Time& time = engine().time();
    const float dt = time.frameDelta;
    // A paused game leaves here, which also keeps the division by timeScale below away from zero.
    if (time.timeScale <= 0 || dt <= 0 || !playerObj) return;
    const float t = static_cast<float>(time.time);
    Object& cam = object();
    Object& player = *playerObj;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    Ironsights* iron = IronsightsComponent.get();

    // No camera clip playing: no clip-driven yaw, pitch or roll either.
    ClipPlayer* anim = cam.getComponent<ClipPlayer>();
    if (!anim || !anim->isPlaying()) CameraYawAmt = CameraPitchAmt = CameraRollAmt = 0;

    // Anchor: snap right after a world re-centring, otherwise follow smoothly.
    const float recenterTime = WorldRecenterComponent ? WorldRecenterComponent->worldRecenterTime : -1e9f;
    if (WorldRecenterComponent && t < recenterTime + 0.3f / time.timeScale) {
        tempLerpPos = targetPos = player.position();
    } else {
        const bool removeRoot = WorldRecenterComponent && WorldRecenterComponent->removePrefabRoot;
        Object* normalParent = removeRoot ? nullptr : (walker ? walker->mainObj.get() : nullptr);
        // Under a parent other than the usual one the follow time shrinks to 0.025, so the camera
        // lags less. lerpSpeedAmt changes by at most dt per frame: going from 0.075 to 0.025 takes
        // 0.05 seconds, without a jolt.
        const float smoothTarget = player.parent() == normalParent ? camSmoothSpeed : 0.025f;
        lerpSpeedAmt = moveTowards(lerpSpeedAmt, smoothTarget, dt);
        targetPos = player.position() + player.right() * (walker ? walker->leanPos : 0.0f);
        tempLerpPos = smoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, dt);
    }

    // The rig and the camera sit on the anchor plus the bob offsets.
    const Vec3 camPos = tempLerpPos + player.right() * dampOriginX + Vec3(0, dampOriginY, 0);
    if (Object* rigObj = cam.parent()) rigObj->setPosition(camPos);
    cam.setPosition(camPos);

    // 4-5.
    returnSpeed = t - startTime_ < 1.0f ? 32.0f : 4.0f;
    const bool sprinting = walker && walker->sprintActive;
    if (iron)
        strafeRollAmt = sprinting ? iron->sprintStrafeRoll : iron->walkStrafeRoll;
    else
        strafeRollAmt = sprinting ? 2.0f : 1.0f;

    // 6-7. Ease the tilt back, then add bob, clip kicks and the lean and strafe roll.
    cam.setLocalRotation(slerp(cam.localRotation(), identityQuat(), dt * returnSpeed));
    const Vec3 e = toEuler(cam.localRotation());
    const float leanAmt = walker ? walker->leanAmt : 0.0f;
    const float inputX = walker ? walker->inputX : 0.0f;
    // The lean and strafe terms carry the same dt * returnSpeed as the ease-back, so they settle
    // instead of piling up: a leanAmt of 1 comes to rest near -3, whichever returnSpeed is in
    // force.
    cam.setLocalRotation(fromEuler(e.x - bobAngles.x + CameraPitchAmt * dt * 75.0f,
                                   e.y + bobAngles.y + CameraYawAmt * dt * 75.0f,
                                   e.z - bobAngles.z + CameraRollAmt * dt * 75.0f - 3.0f * leanAmt * dt * returnSpeed -
                                       inputX * strafeRollAmt * dt * returnSpeed));

    // Landing dip: down for the first half of landTime, back up for the second.
    landElapsedTime = t - landStartTime;
    const bool airborne = walker && (walker->fallingDistance >= 1.25f || walker->jumping);
    if (airborne) {
        // A hop during a running dip does not re-arm the landing; landTime has to pass first.
        if (landState && landElapsedTime >= landTime) landState = false;
    } else if (!landState) {
        landStartTime = t;
        landState = true;
    }
    if (landElapsedTime < landTime) {
        // With landTime 0.35 and landAmt 20 this sinks to about -3.5 and returns to about 0, so
        // gunDown bottoms out near -0.036, or half that when zoomed.
        landValue += (landElapsedTime < landTime * 0.5f ? -landAmt : landAmt) * dt;
    } else {
        landValue = 0;
    }
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->zoomed;
    gunDown = landValue / (zoomed ? 192.0f : 96.0f);
    if (iron) iron->jumpAmt = gunDown;
}

}  // namespace sl
