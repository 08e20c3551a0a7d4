/*
 * Turns the walker's move input into a sideways sway for the camera. Each frame a sine wave gives
 * a target offset, which is smoothed and handed to CameraKick; standing still or leaving the
 * ground makes the target 0, so the sway eases out.
 */
#include "game/player/HorizontalBob.h"

#include "engine/core/engine.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSRigidBodyWalker.h"

#include <cmath>

namespace sl {

void HorizontalBob::describe(Describe<HorizontalBob>& d) {
    d.SL_FIELD(CameraKickComponent).SL_FIELD(playerObj).SL_FIELD(bobbingSpeed).SL_FIELD(bobbingAmount);
}

void HorizontalBob::start() {
    if (playerObj) FPSWalkerComponent = playerObj->getComponent<FPSRigidBodyWalker>();
    if (!CameraKickComponent) CameraKickComponent = object().getComponent<CameraKick>();
}

void HorizontalBob::update() {
    const Time& time = engine().time();
    const float dt = time.frameDelta;
    // Also guards the division by dt further down.
    if (time.timeScale <= 0 || dt <= 0) return;
    FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    if (!w) return;
    waveslice = 0;
    horizontal = w->inputX;
    vertical = w->inputY;

    if (w->moving && w->grounded) {
        // Read before the timer advances, so a walk starts from a sine of 0.
        waveslice = std::sin(timer);
        inputSpeed = std::max(std::fabs(vertical), std::fabs(horizontal));
        timer += dt * bobbingSpeed * inputSpeed;
        if (timer > kPi * 2.0f) timer -= kPi * 2.0f;
    } else {
        timer = 0;
    }

    float target = 0;
    if (waveslice == 0) {
        totalAxes = 0;
        translateChange = 0;
    } else {
        // Caps diagonal input: 0.8 and 0.7 count as 1, not 1.5.
        totalAxes = std::min(std::fabs(horizontal) + std::fabs(vertical), 1.0f);
        translateChange = waveslice * bobbingAmount * totalAxes;
        target = translateChange / dt * 0.01f;
    }
    dampTo = target;
    dampOrg = smoothDamp(dampOrg, dampTo, dampVelocity, 0.1f, dt);
    if (CameraKickComponent) CameraKickComponent->dampOriginX = dampOrg;
}

}  // namespace sl
