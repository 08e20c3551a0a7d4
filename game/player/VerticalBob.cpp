/*
 * Turns the walker's movement into a camera height and bob angles for CameraKick. While the walker
 * moves on the ground, two phases advance and their sines scale the bob; otherwise the phases
 * reset and a slow idle or swimming wave takes over. Both results pass through smoothDamp, so a
 * change of state eases in. The speeds and amounts come from Ironsights::handOver(), and update()
 * does nothing unless start() has found the walker.
 */
#include "game/player/VerticalBob.h"
#include "game/weapons/Ironsights.h"

#include "engine/core/engine.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Footsteps.h"

#include <cmath>

namespace sl {

void VerticalBob::describe(Describe<VerticalBob>& d) {
    d.SL_FIELD(CameraKickComponent)
        .SL_FIELD(playerObj)
        .SL_FIELD(bobbingSpeed)
        .SL_FIELD(bobbingAmount)
        .SL_FIELD(rollingAmount)
        .SL_FIELD(yawingAmount)
        .SL_FIELD(pitchingAmount);
}

void VerticalBob::start() {
    if (playerObj) {
        FPSWalkerComponent = playerObj->getComponent<FPSRigidBodyWalker>();
        FootstepsComponent = playerObj->getComponent<Footsteps>();
        IronsightsComponent = playerObj->getComponent<Ironsights>();
    }
    if (!CameraKickComponent) CameraKickComponent = object().getComponent<CameraKick>();
}

void VerticalBob::update() {
    const Time& time = engine().time();
    const float dt = time.frameDelta;
    if (time.timeScale <= 0 || dt <= 0) return;
    FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    if (!w) return;
    Ironsights* iron = IronsightsComponent.get();
    const float t = static_cast<float>(time.time);
    constexpr float kTwoPi = kPi * 2.0f;

    waveslice = 0;
    horizontal = w->inputX;
    vertical = w->inputY;
    midpoint = w->midPos;

    if (w->moving && w->grounded) {
        // The sine is read before the phase advances, so the first moving frame after a stop still
        // has timer 0 and takes the idle branch below.
        waveslice = std::sin(timer);
        wavesliceRoll = std::sin(timerRoll);
        inputSpeed = std::max(std::fabs(vertical), std::fabs(horizontal));
        timer += dt * bobbingSpeed * inputSpeed;
        timerRoll += bobbingSpeed * 0.5f * dt;
        if (timer > kTwoPi) {
            // Subtracting a whole turn keeps the overshoot, so a timer of 6.30 carries on from
            // about 0.017 and the cycle stays even.
            timer -= kTwoPi;
            if (!w->noClimbingSfx && FootstepsComponent) FootstepsComponent->FootstepSfx();
        }
        if (timerRoll > kTwoPi) {
            timerRoll -= kTwoPi;
            if (!w->grounded) timerRoll = 0;
        }
    } else {
        timer = 0;
        timerRoll = 0;
        tempLocalEulerAngles = Vec3(0);
    }

    if (waveslice == 0) {
        const bool idleBob = !iron || iron->cameraIdleBob;
        const bool swimBob = !iron || iron->cameraSwimBob;
        if (!w->swimming && idleBob)
            idleYBob = std::sin(t * 1.25f) * 0.015f;
        else if (w->swimming && swimBob)
            idleYBob = std::sin(t * 1.65f) * 0.08f;
        totalAxes = 0;
        translateChange = 0;
        dampTo = midpoint + idleYBob;
    } else {
        totalAxes = std::min(std::fabs(horizontal) + std::fabs(vertical), 1.0f);
        translateChange = waveslice * bobbingAmount * totalAxes;
        translateChangeRoll = wavesliceRoll * rollingAmount * totalAxes;
        translateChangePitch = waveslice * pitchingAmount * totalAxes;
        translateChangeYaw = wavesliceRoll * yawingAmount;
        // Dividing by dt cancels the 100 * dt that handOver() puts into bobbingAmount: an amount
        // of 0.05 at dt 0.02 arrives as 0.1, and 0.1 / 0.02 * 0.01 is 0.05 again.
        dampTo = midpoint + translateChange / dt * 0.01f;
        tempLocalEulerAngles = Vec3(translateChangePitch, translateChangeYaw, translateChangeRoll);
    }

    dampOrg = smoothDamp(dampOrg, dampTo, dampVelocity, w->camDampSpeed, dt);
    if (CameraKick* kick = CameraKickComponent.get()) {
        kick->dampOriginY = dampOrg;
        kick->bobAngles = smoothDamp(kick->bobAngles, tempLocalEulerAngles, dampVelocity2, 0.1f, dt);
    }
}

}  // namespace sl
