/*
 * Keeps eased copies of the camera's pitch and yaw and turns the distance they lag behind into gun
 * sway. The pitch and yaw lag goes to Ironsights as raise and side, which it adds to the gun's
 * next position. A slower copy of the yaw, the horizontal bob and the player's lean go into this
 * node's own rotation. start() has to run first, because it finds the player's components and
 * scales the bob strengths.
 */
#include "game/weapons/GunSway.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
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

void GunSway::describe(Describe<GunSway>& d) {
    d.SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(IronsightsComponent)
        .SL_FIELD(HorizontalBob)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(WeaponBehaviorComponent)
        .SL_FIELD(cameraObj)
        .SL_FIELD(playerObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(dampSpeed)
        .SL_FIELD(dampVelocity1)
        .SL_FIELD(dampVelocity2)
        .SL_FIELD(dampVelocity6)
        .SL_FIELD(targetRotation)
        .SL_FIELD(targetRotation2)
        .SL_FIELD(targetRotationRoll)
        .SL_FIELD(zAxis1)
        .SL_FIELD(zAxis2)
        .SL_FIELD(localSide)
        .SL_FIELD(localRaise)
        .SL_FIELD(localRoll)
        .SL_FIELD(swingAmt)
        .SL_FIELD(swingSpeed)
        .SL_FIELD(rollSpeed)
        .SL_FIELD(gunBobRoll)
        .SL_FIELD(gunBobYaw)
        .SL_FIELD(swayAmount)
        .SL_FIELD(rollSwayAmount)
        .SL_FIELD(walkBobYawAmount)
        .SL_FIELD(walkBobRollAmount)
        .SL_FIELD(sprintBobYawAmount)
        .SL_FIELD(sprintBobRollAmount);
}

void GunSway::start() {
    myTransform = &object();
    if (Object* p = playerObj.get()) {
        FPSWalkerComponent = p->getComponent<FPSRigidBodyWalker>();
        IronsightsComponent = p->getComponent<Ironsights>();
        FPSPlayerComponent = p->getComponent<FPSPlayer>();
        HorizontalBob = p->getComponent<sl::HorizontalBob>();
    }
    mainCam_ = weapons::mainCamera(engine());
    // The player's body is asked first; the main camera is the fallback when the bob sits there.
    if (!HorizontalBob)
        if (Object* cam = mainCam_.get()) HorizontalBob = cam->getComponent<sl::HorizontalBob>();
    // The amounts are limited before they scale the starting strengths below. The sprint roll has
    // no upper limit, so it may be set above 1.
    walkBobYawAmount = clamp01(walkBobYawAmount);
    walkBobRollAmount = clamp01(walkBobRollAmount);
    sprintBobYawAmount = clamp01(sprintBobYawAmount);
    sprintBobRollAmount = std::max(0.0f, sprintBobRollAmount);
    gunBobRoll *= walkBobRollAmount;
    gunBobYaw *= walkBobYawAmount;
}

void GunSway::update() {
    const Time& t = engine().time();
    const float dt = t.frameDelta;
    // dt is a divisor in the sway below, so a paused or zero-length frame has to stop here.
    if (t.timeScale <= 0 || dt <= 0) return;
    FPSPlayer* player = FPSPlayerComponent.get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    Ironsights* iron = IronsightsComponent.get();
    Object* cam = cameraObj.get();
    Object* mainCam = mainCam_.get();
    if (!player || !walker || !iron || !cam) return;
    // Read again every frame, so the sway scales follow a change of weapon.
    WeaponBehaviorComponent = player->WeaponBehaviorComponent;
    WeaponBehavior* w = WeaponBehaviorComponent.get();
    const float unzoomed = w ? w->swayAmountUnzoomed : 1.0f;
    const float zoomedAmt = w ? w->swayAmountZoomed : 1.0f;
    if (walker->canRun) {
        swingAmt = 0.02f * swayAmount * unzoomed;
        swingSpeed = 0.000025f * swayAmount * unzoomed;
        rollSpeed = 0;
        // Yaw strength moves 60 per second between about 12 when running and -16 when walking, so
        // the bob's yaw swaps sides; with amounts of 1 the change takes roughly half a second.
        if (gunBobYaw < 12 * sprintBobYawAmount) gunBobYaw += 60 * dt;
        if (gunBobRoll < 15 * sprintBobRollAmount) gunBobRoll += 60 * dt;
    } else {
        if (gunBobYaw > -16 * walkBobYawAmount) gunBobYaw -= 60 * dt;
        // Walking only lowers the roll strength, so one that is already under the limit, such as
        // the starting 10, stays as it is.
        if (gunBobRoll > 15 * walkBobRollAmount) gunBobRoll -= 60 * dt;
        if (player->zoomed && w && w->isGun() && !iron->reloading) {
            swingAmt = 0.025f * swayAmount * zoomedAmt;
            swingSpeed = 0.0001f * swayAmount * zoomedAmt;
            rollSpeed = zoomedAmt * rollSwayAmount * 0.075f;
        } else {
            swingAmt = 0.035f * swayAmount * unzoomed;
            swingSpeed = 0.00015f * swayAmount * unzoomed;
            rollSpeed = unzoomed * rollSwayAmount * 0.025f;
        }
    }
    const Vec3 camLocal = cam->localEuler();
    zAxis1 = mainCam ? mainCam->localEuler().z : 0.0f;
    zAxis2 = camLocal.z;
    targetRotation.x = camLocal.x;
    targetRotation.y = camLocal.y;
    // The roll follows the main camera and leans toward cameraObj's roll by at most dt / 16, which
    // is 0.00125 degrees at dt 0.02.
    targetRotation.z = zAxis1 + std::clamp(deltaAngle(zAxis1, zAxis2), -dt / 16.0f, dt / 16.0f);
    // The lag has to be measured before targetRotation2 catches up further down. Dividing by dt
    // turns it into a turning speed: with swingSpeed 0.00015 and dt 0.02, a lag of 2 degrees gives
    // 0.015, inside the walking limit of 0.035.
    localSide = -(swingSpeed / dt) * deltaAngle(targetRotation2.y, targetRotation.y);
    iron->side = std::clamp(localSide, -swingAmt, swingAmt);
    localRaise = (swingSpeed / dt) * deltaAngle(targetRotation2.x, targetRotation.x);
    iron->raise = std::clamp(localRaise, -swingAmt, swingAmt);
    localRoll =
        lerpAngle(localRoll, -3 * rollSpeed * deltaAngle(targetRotationRoll, targetRotation.y), clamp01(5 * dt));
    for (int i = 0; i < 2; ++i) {
        float& vel = i == 0 ? dampVelocity1 : dampVelocity2;
        // The target is rebuilt from the current value plus the shortest turn, so smoothing from
        // 350 to 10 aims at 370 and does not swing back through 180.
        const float target = targetRotation2[i] + deltaAngle(targetRotation2[i], targetRotation[i]);
        targetRotation2[i] = smoothDamp(targetRotation2[i], target, vel, dampSpeed, dt);
    }
    targetRotationRoll =
        smoothDamp(targetRotationRoll, targetRotationRoll + deltaAngle(targetRotationRoll, targetRotation.y),
                   dampVelocity6, 0.075f, dt);
    const float dampOrg = HorizontalBob ? HorizontalBob->dampOrg : 0.0f;
    // Yaw and roll take the same bob offset at their own strengths: with dampOrg 0.05 and
    // gunBobYaw at -16, the yaw shifts by -0.8 degrees. A full lean of 1 takes 10 degrees off the
    // roll.
    object().setLocalEuler(Vec3(targetRotation.x, targetRotation.y + dampOrg * gunBobYaw,
                                targetRotation.z + localRoll - dampOrg * gunBobRoll - 10 * walker->leanPos));
}

}  // namespace sl
