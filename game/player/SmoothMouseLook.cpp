/*
 * Turns the rig by the look input plus weapon recoil. start fixes a base heading, from the
 * selected level's spawn entry if there is one, and update builds up yaw and pitch relative to it.
 * The rig then moves towards that target by a share that depends on frame time.
 */
#include "game/player/SmoothMouseLook.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/store/store.h"
#include "game/player/CameraKick.h"
#include "game/player/InputControl.h"

#include <cmath>

namespace sl {

void SmoothMouseLook::describe(Describe<SmoothMouseLook>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(spawnRotation)
        .SL_FIELD(sensitivity)
        .SL_FIELD(minimumX)
        .SL_FIELD(maximumX)
        .SL_FIELD(minimumY)
        .SL_FIELD(maximumY)
        .SL_FIELD(smoothSpeed)
        .SL_FIELD(recoilX)
        .SL_FIELD(recoilY);
}

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    // The remainder keeps its sign, so -370 becomes -10 and 725 becomes 5 before the limits apply.
    return clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::start() {
    if (CameraKick* kick = object().getComponentInChildren<CameraKick>(true))
        if (kick->playerObj) playerObj = kick->playerObj;
    if (playerObj) InputComponent = playerObj->getComponent<InputControl>();
    if (Body* b = object().getComponent<Body>()) b->setFreezeRotation(true);
    originalRotation = object().localRotation();

    const int level = store().getInt("levelSelected");
    // Levels count from 1: level 1 uses entry 0.
    if (level >= 1 && static_cast<size_t>(level) <= spawnRotation.size()) {
        currentRotation = spawnRotation[static_cast<size_t>(level - 1)];
    } else {
        // Keep the rig's own heading rather than facing an arbitrary way.
        log::warnf(
            "SmoothMouseLook on '{}': no spawnRotation entry for level {} ({} entries); keeping the rig's heading",
            object().path(), level, spawnRotation.size());
        currentRotation = toEuler(object().localRotation()).y;
    }
    originalRotation = angleAxis(currentRotation, axis::up);
    sensitivityAmt = sensitivity;
}

void SmoothMouseLook::update() {
    const Time& time = engine().time();
    const float dt = time.frameDelta;
    if (time.timeScale <= 0 || dt <= 0) return;
    InputControl* in = InputComponent.get();
    const float lookX = in ? in->lookX : 0.0f;
    const float lookY = (in ? in->lookY : 0.0f) * (invertY ? -1.0f : 1.0f);
    const float s = sensitivityAmt * lookScale * time.timeScale;

    rotationX += lookX * s;
    rotationY += lookY * s;
    // Moves the recoil into the rotation itself; their sum, and so the view, does not jump.
    if (maximumY - lookY * s < recoilY) {
        rotationY += recoilY;
        recoilY = 0;
    }
    if (maximumX - lookX * s < recoilX) {
        rotationX += recoilX;
        recoilX = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The limits shift by the recoil so that the sum stays in range: with a maximum of 85 and a
    // recoil of 5, the rotation stops at 80.
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;

    // Pitch turns about the left axis so that a positive angle looks up.
    const Quat target =
        originalRotation * angleAxis(rotationX + recoilX, axis::up) * angleAxis(rotationY + recoilY, -axis::right);
    // At normal time scale a smoothSpeed of 0.35 covers 0.35 of the way at 60 frames a second and
    // 0.7 at 30. From 1 up the rig goes straight to the target.
    const float factor = smoothSpeed * dt * 60.0f / time.timeScale;
    Object& o = object();
    const Quat q = factor >= 1.0f ? target : slerp(o.rotation(), target, factor);
    const Vec3 e = toEuler(q);
    // Drops the roll that blending between two turned orientations can bring in.
    o.setRotation(fromEuler(e.x, e.y, 0.0f));
}

}  // namespace sl
