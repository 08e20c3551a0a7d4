// Stance (stand, crouch, prone) and lean of the player's body: the button handling of the frame
// step, the head-room tests, and the capsule, camera height and lean of the physics step.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"

#include <cmath>

namespace sl {

// Takes the feet level from the current capsule, half its height below the object's position, then
// tests a capsule of the wanted height from those feet up. The lift of 0.1 and the 0.9 radius keep
// the floor and touching walls from counting: with radius 0.5 and height 2 the tested shape spans
// 0.15 to 1.95 above the feet. Without a physics world there is always room.
bool FPSRigidBodyWalker::roomFor(float capsuleHeightWanted) const {
    if (!physics_) return true;
    const float r = radius();
    const Vec3 pos = object().position();
    const float feet = pos.y - capsuleHeight() * 0.5f;
    const Vec3 a{pos.x, feet + r + 0.1f, pos.z};
    const Vec3 b{pos.x, feet + capsuleHeightWanted - r, pos.z};
    return !physics_->checkCapsule(a, b, r * 0.9f, static_cast<LayerMask>(clipMask), QueryTriggers::Ignore);
}

bool FPSRigidBodyWalker::roomToStand() const { return roomFor(standingCapsuleheight); }
bool FPSRigidBodyWalker::roomToCrouch() const { return roomFor(crouchingCapsuleHeight); }

// crouchState and proneState remember that the current hold has been dealt with, so a held button
// acts once and must be let go before it acts again. Each path that sets crouched or prone clears
// the other or has found it clear.
void FPSRigidBodyWalker::stanceFrameStep() {
    InputControl* in = InputComponent.get();
    if (!in) return;

    // Crouch button: each new press toggles; standing up needs head room.
    if (!in->crouchHold || swimming || climbing) {
        crouchState = false;
        // Without head room the player stays down, and the test runs again next frame.
        if ((sprintActive || climbing || swimming) && roomToStand()) {
            camDampSpeed = 0.2f;
            crouched = false;
        }
    } else if (!crouchState) {
        if (!crouched) {
            if (!prone) {
                camDampSpeed = 0.1f;
                crouched = true;
            } else if (roomToCrouch()) {
                // Crouching is taller than lying, hence the room test, which going down from
                // standing does not need.
                camDampSpeed = 0.25f;
                crouched = true;
                crouchRisen = false;
                prone = false;
            }
            sprintActive = false;
        } else if (roomToStand()) {
            camDampSpeed = 0.2f;
            crouched = false;
        }
        // Set even when head room was lacking, so a refused press is not retried while the button
        // stays down.
        crouchState = true;
    }

    if (allowProne) {
        // Prone button, the same way.
        if (!in->proneHold || swimming || climbing) {
            proneState = false;
            if ((sprintActive || climbing || swimming) && roomToStand()) {
                camDampSpeed = 0.25f;
                prone = false;
            }
        } else if (!proneState) {
            if (!prone) {
                crouched = false;
                camDampSpeed = 0.1f;
                prone = true;
                sprintActive = false;
            } else if (roomToStand()) {
                camDampSpeed = 0.25f;
                prone = false;
            }
            crouchRisen = false;
            proneRisen = false;
            proneState = true;
        }

        // Jump stands the player up; the jump itself waits out the anti-bunny-hop time.
        if (in->jumpHold && (crouched || prone) && roomToStand()) {
            // Has to read crouched before the next lines clear it: 0.2 from a crouch, 0.25 from
            // prone.
            camDampSpeed = crouched ? 0.2f : 0.25f;
            crouched = false;
            prone = false;
            // Footsteps also stays silent for 0.3 seconds from this time.
            landStartTime = static_cast<float>(engine().time().time);
        }

        // 4-5.
        const float c = mainCamTransform ? mainCamTransform->position().y - object().position().y : midPos;
        if (c > standingCamHeight * 0.95f) {
            camDampSpeed = 0.1f;
            if (!proneRisen && !prone) proneRisen = true;
        }
        proneMove = moving && prone;
    }

    // The camera has risen past crouching height: the stand-up counts as done and its damping
    // is set back for standing.
    const float c = mainCamTransform ? mainCamTransform->position().y - object().position().y : midPos;
    if (c > crouchingCamHeight * 0.95f && !crouchRisen) {
        camDampSpeed = 0.1f;
        crouchRisen = true;
    }
}

// Prone is tested first, and a player with less than 1 hit point gets the prone heights whatever
// the stance flags say. Nothing changes in the first half second after the level load.
void FPSRigidBodyWalker::stanceHeightsStep() {
    if (static_cast<float>(engine().time().time) - levelLoadTime_ <= 0.5f) return;
    float h;
    if (prone || playerHitPoints() < 1) {
        midPos = proneCamHeight;
        h = crouchingCapsuleHeight / 1.15f;
    } else if (crouched) {
        midPos = crouchingCamHeight;
        h = crouchingCapsuleHeight;
    } else {
        midPos = standingCamHeight;
        h = standingCapsuleheight;
    }
    if (capsule && capsule->height != h) capsule->setHeight(h);
}

void FPSRigidBodyWalker::leanStep(float dt) {
    if (!allowLeaning || leanDistance <= 0) return;
    InputControl* in = InputComponent.get();
    const bool left = in && in->leanLeftHold;
    const bool right = in && in->leanRightHold;
    const float t = static_cast<float>(engine().time().time);

    // Equal buttons mean neither or both are held, and both cases bring the body upright.
    if (t - levelLoadTime_ <= 0.5f || playerHitPoints() <= 0 || sprintActive || prone || left == right) {
        leanAmt = 0.0f;
    } else {
        const float r = radius();
        const Vec3 pos = object().position();
        // Sweeps the upper body only: at height 2 and radius 0.4 a standing player is tested from
        // 0.4 to 0.6 above the centre, while a crouched one starts at the centre.
        leanCheckPos = crouched ? pos : pos + axis::up * r;
        leanCheckPos2 = pos + axis::up * (capsuleHeight() / 2.0f - r);
        const Vec3 side = right ? object().right() : -object().right();
        const bool blocked =
            physics_ && physics_->capsuleCast(leanCheckPos, leanCheckPos2, r * 0.8f, side, leanDistance,
                                              static_cast<LayerMask>(clipMask), QueryTriggers::Ignore);
        // A hit anywhere along the distance cancels the lean; it is not shortened to fit.
        leanAmt = blocked ? 0.0f : (right ? leanDistance : -leanDistance);
    }
    leanPos = smoothDamp(leanPos, leanAmt, leanVel, 0.1f, dt);

    if (leanCol) {
        // Follows the target and not the smoothed leanPos, so the collider goes off at once while
        // the body still eases back.
        leanCol->setEnabled(std::fabs(leanAmt) > 0.1f);
        const float lh = crouched ? 0.75f : 1.5f;
        if (leanCol->height != lh) leanCol->setHeight(lh);
    }
}

}  // namespace sl
