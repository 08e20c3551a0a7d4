/*
 * Moves the player's physics body: walking, sprinting, jumping, climbing, swimming, drowning and
 * falling. The frame step deals with stance, jumps and landings, while the fixed step reads input,
 * eases speed factors, probes the ground and turns the result into velocity changes and forces.
 * The steps and the contact callbacks share member state such as grounded, jumping, inWater and
 * speed, so the order inside fixedUpdate() matters: the grounded steps use the previous step's
 * ground answer, and moveStep() needs the smoothed input and facing worked out before it. start()
 * must run first to find the body and derive the sizes.
 */
#include "game/player/FPSRigidBodyWalker.h"
#include "game/weapons/WeaponBehavior.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/Footsteps.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WorldRecenter.h"

#include <cmath>

namespace sl {

namespace {

// Eases `v` toward `target` by `step`, stopping once it gets there.
float easeToward(float v, float target, float step) {
    // The clamp against the target prevents overshoot: from 1.0 toward 0.6 with a step of 0.5 the
    // result is 0.6, not 0.5.
    if (v > target) return std::max(v - step, target);
    if (v < target) return std::min(v + step, target);
    return v;
}

// Degrees between a surface normal and straight up (0 for a degenerate normal).
float slopeAngle(Vec3 normal) {
    // The check comes first because the angle to a zero-length vector is undefined.
    if (glm::length(normal) * glm::length(axis::up) < 1e-15f) return 0.0f;
    return angleBetween(normal, axis::up);
}

float yawOf(const Quat& q) { return toEuler(q).y; }

// Grip of a fallen body on the ground.
constexpr float kRestingFriction = 0.6f;
// A lower limit applied on death; a body that already has more angular drag keeps it.
constexpr float kRestingAngularDrag = 4.0f;

}  // namespace

void FPSRigidBodyWalker::describe(Describe<FPSRigidBodyWalker>& d) {
    d.SL_FIELD(mainObj)
        .SL_FIELD(CameraObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(mainCamTransform)
        .SL_FIELD(InputLerpSpeed)
        .SL_FIELD(walkSpeed)
        .SL_FIELD(sprintSpeed)
        .SL_FIELD(sprintMode)
        .SL_FIELD(sprintDelay)
        .SL_FIELD(limitedSprint)
        .SL_FIELD(sprintRegenWait)
        .SL_FIELD(sprintRegenTime)
        .SL_FIELD(staminaForSprint)
        .SL_FIELD(catchBreathSound)
        .SL_FIELD(jumpSpeed)
        .SL_FIELD(climbSpeed)
        .SL_FIELD(lowerGunForClimb)
        .SL_FIELD(lowerGunForSwim)
        .SL_FIELD(lowerGunForHold)
        .SL_FIELD(holdingObject)
        .SL_FIELD(swimSpeed)
        .SL_FIELD(holdBreathDuration)
        .SL_FIELD(drownDamage)
        .SL_FIELD(diagonalStrafeAmt)
        .SL_FIELD(backwardSpeedPercentage)
        .SL_FIELD(crouchSpeedPercentage)
        .SL_FIELD(proneSpeedPercentage)
        .SL_FIELD(strafeSpeedPercentage)
        .SL_FIELD(zoomSpeed)
        .SL_FIELD(zoomSpeedPercentage)
        .SL_FIELD(capsuleCastHeight)
        .SL_FIELD(rayCastHeight)
        .SL_FIELD(playerHeightMod)
        .SL_FIELD(gravity)
        .SL_FIELD(maxVelocityChange)
        .SL_FIELD(slopeLimit)
        .SL_FIELD(inWater)
        .SL_FIELD(holdingBreath)
        .SL_FIELD(belowWater)
        .SL_FIELD(swimming)
        .SL_FIELD(fallDamageThreshold)
        .SL_FIELD(fallDamageMultiplier)
        .SL_FIELD(climbing)
        .SL_FIELD(noClimbingSfx)
        .SL_FIELD(antiBunnyHopFactor)
        .SL_FIELD(clipMask)
        .SL_FIELD(allowProne)
        .SL_FIELD(allowLeaning)
        .SL_FIELD(leanDistance)
        .SL_FIELD(leanObj)
        .SL_FIELD(proneCamHeight)
        .SL_FIELD(crouchHeightPercentage)
        .SL_FIELD(crouched)
        .SL_FIELD(prone);
    d.op("CalculateFallingDamage", &FPSRigidBodyWalker::CalculateFallingDamage);
}

// ------------------------------------------------------------------ helpers

float FPSRigidBodyWalker::now() const { return static_cast<float>(engine().time().time); }
float FPSRigidBodyWalker::height() const { return object().position().y; }
// The fallbacks of 0.5 here and 2.0 for the height equal what start() gives a capsule when
// playerHeightMod is 0, so the probes keep sensible sizes without one.
float FPSRigidBodyWalker::radius() const { return capsule ? capsule->radius : 0.5f; }
float FPSRigidBodyWalker::capsuleHeight() const { return capsule ? capsule->height : 2.0f; }
float FPSRigidBodyWalker::viewPitch() const {
    return SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
}
// Without a player state component the body behaves as a healthy player's.
float FPSRigidBodyWalker::playerHitPoints() const {
    return FPSPlayerComponent ? FPSPlayerComponent->hitPoints : 100.0f;
}
bool FPSRigidBodyWalker::playerRestarting() const { return FPSPlayerComponent && FPSPlayerComponent->restarting; }
bool FPSRigidBodyWalker::playerZoomed() const { return FPSPlayerComponent && FPSPlayerComponent->zoomed; }
void FPSRigidBodyWalker::setPlayerZoomed(bool z) {
    if (FPSPlayerComponent) FPSPlayerComponent->zoomed = z;
}

void FPSRigidBodyWalker::setControllerY(float y) {
    // Writes the touch controller's own joystick value, so the controller's next update treats it
    // as a real push. The 2.0 used for a running jump is above its 0.9 limit and therefore also
    // sets the sprint hold.
    if (FPSPlayerController* c = FPSPlayerController::find(engine(), controller_)) c->yValue = y;
}

void FPSRigidBodyWalker::playAtCamera(const AudioClipRef& clip, float volume) {
    if (!clip) return;
    Vec3 at = mainCamTransform ? mainCamTransform->position() : object().position();
    playClipAt(clip, at, volume);
}

// Restarts the named kick clip on the main camera, fading out whatever else it was playing.
void FPSRigidBodyWalker::playCameraClip(const char* name) {
    if (!mainCamTransform) return;
    ClipPlayer* anim = mainCamTransform->getComponent<ClipPlayer>();
    if (!anim) return;
    if (anim->isPlaying(name)) anim->rewind(name);
    anim->crossFade(name, 0.35f, PlayMode::StopAll);
}

void FPSRigidBodyWalker::pickLandingSound(const std::string& tag) {
    if (!FootstepsComponent) return;
    Footsteps& f = *FootstepsComponent;
    // Dirt is the default for a tag not named below. A surface whose clip is not assigned leaves
    // the previous landing sound in place.
    const AudioClipRef* clip = &f.dirtLand;
    if (tag == "Water")
        clip = &f.waterLand;
    else if (tag == "Wood")
        clip = &f.woodLand;
    else if (tag == "Metal")
        clip = &f.metalLand;
    else if (tag == "Stone")
        clip = &f.stoneLand;
    if (*clip) landfx = *clip;
}

void FPSRigidBodyWalker::dirtLandingSound() {
    if (FootstepsComponent && FootstepsComponent->dirtLand) landfx = FootstepsComponent->dirtLand;
}

void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
    // Damage is charged on the whole drop, not on the part above the threshold: a drop of 8 with a
    // multiplier of 2 costs 16. A multiplier of 0 or less turns fall damage off.
    if (fallDamageMultiplier > 0 && FPSPlayerComponent)
        FPSPlayerComponent->ApplyDamage(fallDistance * fallDamageMultiplier);
}

// ------------------------------------------------------------------ start

void FPSRigidBodyWalker::start() {
    Object& o = object();
    body_ = o.getComponent<Body>();
    physics_ = PhysicsWorld::of(engine());
    if (!body_) log::warnf("FPSRigidBodyWalker on '{}': the object has no Body; the player cannot move", o.path());
    if (!physics_) log::warnf("FPSRigidBodyWalker on '{}': no physics world; the player cannot move", o.path());
    if (body_) body_->setUseGravity(true);

    capsule = o.getComponent<CapsuleCollider>();
    // With no camera assigned, the first child of CameraObj is taken as the main camera, which the
    // sounds and kick clips depend on.
    if (!mainCamTransform && CameraObj && CameraObj->childCount() > 0) mainCamTransform = CameraObj->child(0);
    if (CameraObj) SmoothMouseLookComponent = CameraObj->getComponent<SmoothMouseLook>();
    FPSPlayerComponent = o.getComponent<FPSPlayer>();
    InputComponent = o.getComponent<InputControl>();
    FootstepsComponent = o.getComponent<Footsteps>();
    WorldRecenterComponent = o.getComponent<WorldRecenter>();
    staminaForSprintAmt = staminaForSprint;

    float h = 2.0f + playerHeightMod;
    // With playerHeightMod at 0 this gives radius 0.5 and height 2. It must come before the lean
    // collider below, which copies the resized radius.
    if (capsule) capsule->setSize(h * 0.25f, h);

    // Stance heights and the lean collider, sized from the start-up capsule.
    if (leanObj) leanCol = leanObj->getComponent<CapsuleCollider>();
    if (leanCol) {
        leanCol->setRadius(radius());
        leanCol->setEnabled(false);  // only a lean brings the upper body out
    }
    // These derived values replace whatever the scene had set for leanDistance, and likewise for
    // capsuleCastHeight and rayCastHeight further down. With playerHeightMod at 0 the standing
    // capsule is 2.2 and the standing camera height 0.924.
    leanDistance = h * 0.375f;
    standingCapsuleheight = playerHeightMod + 2.2f;
    crouchingCapsuleHeight = standingCapsuleheight * (crouchHeightPercentage * 1.25f);
    standingCamHeight = standingCapsuleheight * 0.42f;
    crouchingCamHeight = crouchHeightPercentage * standingCamHeight;

    capsuleCastHeight = h * 0.375f;
    rayCastHeight = h * 1.3f;
    // Scales the jump with the body: the divisor equals 2 / h, so a playerHeightMod of 0.5 gives h
    // = 2.5 and a jumpSpeed 1.25 times larger. It changes the field in place, so running it twice
    // would scale twice.
    jumpSpeed = jumpSpeed / (1.0f - playerHeightMod / h);
    lowpos = height();
    // The delay is compared with how long the sprint button was down when it is released. With 0 a
    // release ends the sprint, with 999 a release practically never does, and with 0.4 a longer
    // press ends on release while a quick tap leaves the sprint running.
    switch (sprintMode) {
        case hold:
            sprintDelay = 0.0f;
            break;
        case toggle:
            sprintDelay = 999.0f;
            break;
        default:
            sprintDelay = 0.4f;
            break;
    }
    levelLoadTime_ = now();
}

// ------------------------------------------------------------------ frame step

void FPSRigidBodyWalker::update() {
    stanceFrameStep();
    // The dead zone of 0.15 keeps slight stick drift from counting as movement.
    moving = std::fabs(inputY) > 0.15f || std::fabs(inputX) > 0.15f;
    jumpAndLanding();
}

void FPSRigidBodyWalker::jumpAndLanding() {
    if (!grounded) return;
    const float t = now();
    if (jumping) {
        // The ground probe can still report ground just after take-off, so a jump counts as landed
        // only after 0.05 s. Without the wait the jump could end in the frame it began.
        if (t > jumpTimer + 0.05f) {
            if (!inWater) playAtCamera(landfx);
            playCameraClip("CameraLand");
            jumpfxstate = true;
            jumpBtn = false;
            jumping = false;
        }
        return;
    }
    InputControl* in = InputComponent.get();
    if (!in) return;
    // jumpBtn demands that the button was let go since the last landing, and antiBunnyHopFactor
    // adds a pause after touching down, so holding jump does not bounce the player along. Ground
    // that is too steep blocks a jump except in water.
    if (in->jumpPress && !playerZoomed() && jumpBtn && !crouched && !prone && !belowWater && canWaterJump &&
        !climbing && t > landStartTime + antiBunnyHopFactor && (!rayTooSteep || inWater)) {
        jumpTimer = t;
        // The forward push carries a running jump on; with the stick centred it would also
        // throw a standing jump several units forward, so a jump with no input goes straight up.
        if (in->moveX != 0 || in->moveY != 0) setControllerY(2.0f);
        // The jump sound is armed again on landing, so it plays once per jump.
        if (jumpfxstate && FPSPlayerComponent) {
            playAtCamera(FPSPlayerComponent->jumpfx);
            jumpfxstate = false;
        }
        playCameraClip("CameraJump");
        if (body_) {
            Vec3 v = body_->velocity();
            // This is the launch speed that rises jumpSpeed units against `gravity` alone, so
            // jumpSpeed acts as a height: 3 units with gravity 15 gives the root of 90, about 9.5.
            // Setting y outright discards any earlier vertical speed.
            v.y = std::sqrt(2.0f * jumpSpeed * static_cast<float>(gravity));
            body_->setVelocity(v);
        }
        jumping = true;
    }
    // Reached while grounded and not yet jumping, so releasing the button in mid-air does not arm
    // the next jump before landing.
    if (!in->jumpHold && t > landStartTime + antiBunnyHopFactor) jumpBtn = true;
}

// ------------------------------------------------------------------ physics step

void FPSRigidBodyWalker::fixedUpdate() {
    // With time stopped there is nothing to integrate, and timers and easing must not advance.
    if (engine().time().timeScale <= 0) return;
    if (!body_ || !physics_) {
        log::once("FPSRigidBodyWalker.nobody", log::Level::Warn,
                  "FPSRigidBodyWalker: no body or physics world; movement skipped");
        return;
    }
    const float dt = engine().time().fixedDelta;
    const float pitch = viewPitch();

    // 1-2. Current weapon, forward probe geometry and the body's velocity.
    WeaponBehaviorComponent = FPSPlayerComponent ? FPSPlayerComponent->WeaponBehaviorComponent : Ref<WeaponBehavior>();
    const Vec3 pos = object().position();
    const float r = radius();
    const float h = capsuleHeight();
    if (prone) {
        // The reach of the forward probe depends on stance. For a radius of 0.5 and
        // playerHeightMod 0 it is 0.26 prone, 0.51 crouched and 0.4 standing, where the probe also
        // starts 0.33 lower to meet low obstacles.
        capsuleCastDist = r * 0.5f + 0.01f;
        sweepBase = pos;
    } else if (crouched) {
        capsuleCastDist = r + 0.01f;
        sweepBase = pos;
    } else {
        capsuleCastDist = playerHeightMod * 0.2f + 0.4f;
        sweepBase = pos - axis::up * (0.66f * r);
    }
    sweepHeight = pos + axis::up * (0.66f * h - r);
    // Sampled once and reused by the climbing and walking steps, so both work from the speed the
    // body had when the step began.
    velocity = body_->velocity();

    // 3. Input.
    if (playerHitPoints() > 1) inputStep(dt, pitch);

    // 4.
    hideWeapon =
        (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) || (holdingObject && lowerGunForHold);

    // 5. Airborne bookkeeping, or the grounded steps.
    if (!grounded) {
        if (airTimeState) {
            airTime = now();
            airTimeState = false;
        }
        fallingDistance = fallStartLevel - height();
        // The first airborne step records the height the drop is measured from. The landing code
        // in groundedStep() clears `falling`, which allows the next fall to record its own start.
        if (!falling) {
            falling = true;
            fallStartLevel = height();
        }
    } else {
        groundedStep(dt);
    }

    // 6-8. The ground probe is cast once and shared: the deep-swim speed needs its answer too.
    const bool groundHit = groundProbe(pos);
    climbAndSwimSpeed(pitch, groundHit);
    drownStep();
    // Ladders and water count as ground, so the grounded steps that set speed, stance and lean
    // keep running there, and getting onto a ladder or into water ends a fall.
    grounded = groundHit || climbing || swimming;
    // 9-11.
    slopeRay(pos);
    // Pushing on both axes would otherwise add up to a faster diagonal: full input on each has a
    // length of about 1.41, and the factor is applied to both components.
    limitStrafeSpeed = (std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f) ? diagonalStrafeAmt : 1.0f;
    face();
    // 12-13.
    moveStep();
    verticalForces(dt, pos);
}

void FPSRigidBodyWalker::inputStep(float dt, float pitch) {
    InputControl* in = InputComponent.get();
    const float moveX = in ? in->moveX : 0.0f;
    const float moveY = in ? in->moveY : 0.0f;
    // A prone player looking up by more than 25 degrees is held still on both axes, including the
    // smoothed values, so no leftover glide remains.
    const bool proneLocked = prone && pitch > 25.0f;

    std::optional<RaycastHit> hit =
        physics_->capsuleCast(sweepBase, sweepHeight, radius() * 0.5f, object().forward(), capsuleCastDist,
                              static_cast<LayerMask>(clipMask), QueryTriggers::Ignore);
    // A hit is ignored while climbing, since facing the ladder would otherwise block the push that
    // moves the player up it.
    if (!hit || climbing) {
        if (sprintActive) {
            // An active sprint supplies full forward input by itself, skipping the smoothing;
            // sprintStep() ends it when the stick is no longer pushed forward.
            inputY = 1.0f;
            inputYSmoothed = 1.0f;
        } else if (proneLocked) {
            inputY = 0.0f;
            inputYSmoothed = 0.0f;
        } else {
            inputY = moveY;
        }
        InputYLerpSpeed = swimming ? 3.0f : InputLerpSpeed;
    } else if (hit->body == nullptr && (grounded || now() - airTime < 0.5f)) {
        // A fixed wall: stop pushing into it at once, but let the player back away.
        inputY = (moveY < 0 && !proneLocked) ? moveY : 0.0f;
        // At a fixed step of 0.02 s the blend would be 2.56, which clamp01 cuts to 1, so the
        // smoothed value jumps straight to its target instead of easing.
        InputYLerpSpeed = 128.0f;
    } else {
        // Reached for an obstacle with a body, which the player may push, or for a fixed one after
        // more than half a second in the air. InputYLerpSpeed keeps its last value here.
        inputY = proneLocked ? 0.0f : moveY;
    }

    InputXLerpSpeed = swimming ? 3.0f : InputLerpSpeed;
    inputX = moveX;
    if (proneLocked) {
        inputX = 0.0f;
        inputXSmoothed = 0.0f;
    }
    // The clamp stops a long step or a high rate from carrying the smoothed value past its target.
    inputXSmoothed += (inputX - inputXSmoothed) * clamp01(dt * InputXLerpSpeed);
    inputYSmoothed += (inputY - inputYSmoothed) * clamp01(dt * InputYLerpSpeed);
}

void FPSRigidBodyWalker::groundedStep(float dt) {
    // Arms the airborne timer, so the next step off the ground stamps a new airTime.
    airTimeState = true;
    if (falling) {
        const float t = now();
        // The drop must be read before `falling` is cleared. A drop of more than 2 units plays the
        // landing effects; damage has its own threshold and is skipped in water.
        const float drop = fallStartLevel - height();
        fallingDistance = 0;
        landStartTime = t;
        if (drop > 2.0f) {
            if (!inWater) playAtCamera(landfx);
            playCameraClip("CameraLand");
        }
        if (height() < fallStartLevel - fallDamageThreshold && !inWater) CalculateFallingDamage(drop);
        falling = false;
        // Takes back the forward push a running jump gave the joystick; without it the player
        // would keep running after landing.
        setControllerY(0.0f);
    }

    sprintStep(dt);

    // Speed climbs or sinks toward its target by 12 units per second while running and by 16
    // otherwise, and is left alone within 0.1 of it. A base speed of 4 reaches a sprint speed of
    // 10 in about half a second.
    if (canRun) {
        if (speed < sprintSpeed - 0.1f)
            speed += 12.0f * dt;
        else if (speed > sprintSpeed + 0.1f)
            speed -= 12.0f * dt;
    } else {
        const float base = swimming ? swimSpeed : walkSpeed;
        if (speed > base + 0.1f)
            speed -= 16.0f * dt;
        else if (speed < base - 0.1f)
            speed += 16.0f * dt;
    }

    easeFactors(dt);
    stanceHeightsStep();
    leanStep(dt);
}

void FPSRigidBodyWalker::easeFactors(float dt) {
    // Each factor moves by up to 1.0 per second, so going from 1.0 to 0.6 takes 0.4 s. They are
    // multiplied together in moveStep(), so a low prone player gets both the crouch and prone
    // factors: 0.5 and 0.5 leave a quarter of the speed.
    zoomSpeedAmt = easeToward(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1.0f, dt);
    crouchSpeedAmt =
        easeToward(crouchSpeedAmt, (crouched || midPos < standingCamHeight) ? crouchSpeedPercentage : 1.0f, dt);
    proneSpeedAmt = easeToward(proneSpeedAmt, (prone && midPos < standingCamHeight) ? proneSpeedPercentage : 1.0f, dt);
    speedAmtY = easeToward(speedAmtY, inputY < 0 ? backwardSpeedPercentage : 1.0f, dt);
    // The strafe factor is for pure sideways movement; with any forward or backward input it eases
    // back to 1.
    speedAmtX = easeToward(speedAmtX, (inputX != 0 && inputY == 0) ? strafeSpeedPercentage : 1.0f, dt);
}

void FPSRigidBodyWalker::sprintStep(float dt) {
    InputControl* in = InputComponent.get();
    const bool H = in && in->sprintHold;
    const float t = now();
    const float scale = engine().time().timeScale;

    if (inputY == 0) {
        if (!H) sprintActive = false;
    } else if (!H) {
        if (!sprintEndState) {
            sprintEnd = t;
            sprintEndState = true;
            sprintStartState = false;
            if (t - sprintStart > sprintDelay * scale) sprintActive = false;
        }
    } else if (!sprintStartState) {
        sprintStart = t;
        sprintStartState = true;
        sprintEndState = false;
        if (sprintEnd - t < sprintDelay * scale) sprintActive = !sprintActive;
    }

    const bool fire = in && in->fireHold;
    const bool reload = in && in->reloadPress;
    const bool zoomHold = in && in->zoomHold;
    const float moveY = in ? in->moveY : 0.0f;
    bool canZoom = false;
    if (WeaponBehavior* w = WeaponBehaviorComponent.get()) canZoom = w->canZoom;
    const bool noStamina = limitedSprint && staminaForSprintAmt <= 0;
    // Sprinting gives way to firing, reloading, zooming, sideways or backward movement, a released
    // stick, jumping, water, ladders and empty stamina. breathFxState lets the out-of-breath sound
    // play once per exhaustion instead of on each step.
    if ((sprintActive && (fire || reload || (zoomHold && canZoom))) || (playerZoomed() && fire) ||
        (inputY <= 0 && inputX != 0) || inputY < 0 || moveY <= 0 || jumping || swimming || climbing || noStamina) {
        cancelSprint = true;
        sprintActive = false;
        if (noStamina && !breathFxState) {
            if (catchBreathSound && FPSPlayerComponent) playAtCamera(FPSPlayerComponent->catchBreath);
            breathFxState = true;
        }
    }
    // While zoom is held the cancel stays in force, so canRun cannot come on until it is released.
    if (!sprintActive && !zoomHold) cancelSprint = false;
    if (limitedSprint && staminaForSprintAmt <= 0) staminaDepleted = true;

    if (sprintActive && inputY > 0 && !crouched && !prone && !cancelSprint) {
        canRun = true;
        setPlayerZoomed(false);
        sprintStopState = true;
        // Stamina is counted in seconds of running: a staminaForSprint of 5 lasts 5 s.
        if (limitedSprint && staminaForSprintAmt > 0) staminaForSprintAmt -= dt;
    } else {
        // Stamps the moment running stopped, once per run, because the regeneration wait below
        // counts from it.
        if (sprintStopState) {
            sprintStopTime = t;
            sprintStopState = false;
        }
        canRun = false;
        if (limitedSprint) {
            if (sprintRegenWait) {
                // Emptied stamina returns all at once, after sprintRegenTime seconds without
                // running. Stamina that was not emptied trickles back one second per second up to
                // the full amount, as it also does when sprintRegenWait is off.
                if (staminaDepleted) {
                    if (t > sprintStopTime + sprintRegenTime) {
                        staminaForSprintAmt = staminaForSprint;
                        staminaDepleted = false;
                        breathFxState = false;
                    }
                } else {
                    staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
                }
            } else {
                staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
                breathFxState = false;
            }
        }
    }
}

void FPSRigidBodyWalker::climbAndSwimSpeed(float pitch, bool groundHit) {
    // A jump is left out so that its launch speed is not overwritten.
    if (!(climbing || swimming) || jumping) return;
    InputControl* in = InputComponent.get();
    const float moveY = in ? in->moveY : 0.0f;
    Vec3 v = velocity;
    if (moveY > 0.1f) {
        if (climbing) {
            // The look angle steers the climb. With climbSpeed 4, looking level gives 1, looking
            // 48 up gives 5 clamped to 4, and 48 down gives -3, so a level view still climbs
            // slowly.
            verticalSpeedAmt = clamp(climbSpeed * pitch / 48.0f + 1.0f, -climbSpeed, climbSpeed);
        } else if (!belowWater) {
            // At the surface the player stays level until the view drops below -55. With swimSpeed
            // 4, a pitch of -60 gives 1 - 5 = -4, a dive.
            verticalSpeedAmt = pitch >= -55.0f ? 0.0f : 1.0f - swimSpeed * std::fabs(pitch / 48.0f);
        } else {
            // Underwater the view steers up and down: swimSpeed 4 at pitch -24 gives -1. Looking
            // down with ground just below gives 0, so the swimmer does not press into the bottom.
            verticalSpeedAmt = (pitch <= -15.0f && groundHit) ? 0.0f : swimSpeed * pitch / 48.0f + 1.0f;
        }
        v.y = verticalSpeedAmt;
    } else {
        v.y = 0.0f;
    }
    body_->setVelocity(v);
}

void FPSRigidBodyWalker::drownStep() {
    const float t = now();
    if (holdingBreath) {
        // The warning state starts at two thirds of the breath: for 15 s, drowning is set after 10
        // s and damage begins after 15 s, repeating each 1.75 s. Coming up while it is set plays
        // the gasp once.
        if (t - diveStartTime > holdBreathDuration / 1.5f) drowning = true;
        if (t - diveStartTime > holdBreathDuration && t > drownStartTime) {
            if (FPSPlayerComponent) FPSPlayerComponent->ApplyDamage(drownDamage);
            drownStartTime = t + 1.75f;
        }
    } else if (drowning) {
        if (FPSPlayerComponent) playAtCamera(FPSPlayerComponent->gasp, 0.75f);
        drowning = false;
    }
}

bool FPSRigidBodyWalker::groundProbe(Vec3 pos) {
    const float r = radius();
    const float h = capsuleHeight();
    // The probe is a little thinner than the capsule, 0.9 of its radius, so walls touching the
    // sides are less likely to pass for ground. For radius 0.5 and height 2 it spans 0 to 0.375
    // above the body's position.
    std::optional<RaycastHit> hit =
        physics_->capsuleCast(pos, pos + axis::up * (h / 2.0f - 1.25f * r), r * 0.9f, -axis::up, capsuleCastHeight,
                              static_cast<LayerMask>(clipMask), QueryTriggers::Ignore);
    if (hit) {
        if (climbing)
            dirtLandingSound();
        else if (!inWater && !swimming && hit->object)
            pickLandingSound(hit->object->tag());
    } else if (climbing) {
        dirtLandingSound();
    }
    return hit.has_value();
}

void FPSRigidBodyWalker::slopeRay(Vec3 pos) {
    const LayerMask mask = static_cast<LayerMask>(clipMask);
    std::optional<RaycastHit> hit = physics_->raycast(pos, -axis::up, rayCastHeight, mask, QueryTriggers::Ignore);
    // With no ground in reach the last slope verdict and footstep material stay as they were.
    if (!hit) return;
    const float slope = slopeAngle(hit->normal);
    if (slope <= static_cast<float>(slopeLimit) || inWater) {
        rayTooSteep = false;
    } else {
        // Steep ground only stops the player when it rises in the walking direction.
        Vec3 dir = glm::length(moveDirection) > 0.00001f ? glm::normalize(moveDirection) : Vec3(0);
        std::optional<RaycastHit> ahead =
            physics_->raycast(pos + radius() * dir, -axis::up, rayCastHeight, mask, QueryTriggers::Ignore);
        const float aheadY = ahead ? ahead->point.y : 0.0f;
        rayTooSteep = aheadY >= hit->point.y;
    }
    if (FootstepsComponent && hit->object) FootstepsComponent->materialType = hit->object->tag();
}

void FPSRigidBodyWalker::face() {
    if (!CameraObj) return;
    object().setLocalRotation(angleAxis(yawOf(CameraObj->localRotation()), axis::up));
    object().setRotation(angleAxis(yawOf(CameraObj->rotation()), axis::up));
}

void FPSRigidBodyWalker::moveStep() {
    const float hp = playerHitPoints();
    const bool restarting = playerRestarting();
    // Steering remains for 0.3 s after leaving the ground; after that the body keeps the
    // horizontal speed it had.
    const bool control = grounded || climbing || swimming || now() < airTime + 0.3f;
    if (control && hp > 1 && !restarting) {
        // Both the contact test and the downward ray must call the ground too steep before input
        // is dropped and the body is pushed down, so one steep contact alone does not stop the
        // player.
        if (capsuleTooSteep && rayTooSteep && !climbing && !swimming) {
            body_->addForce({0, -2, 0}, ForceMode::VelocityChange);
        } else {
            InputControl* in = InputComponent.get();
            const Vec3 local{inputXSmoothed * limitStrafeSpeed, 0, inputYSmoothed * limitStrafeSpeed};
            moveDirection = object().transformDirection(local) *
                            (speed * speedAmtX * speedAmtY * crouchSpeedAmt * proneSpeedAmt * zoomSpeedAmt);
            const float cap = static_cast<float>(maxVelocityChange);
            // Adds only the difference between wanted and present speed, so the push does not
            // build up over steps: wanting 6 with 4 already there adds 2. The cap limits how fast
            // direction can change in one step.
            velocityChange.x = clamp(moveDirection.x - velocity.x, -cap, cap);
            velocityChange.z = clamp(moveDirection.z - velocity.z, -cap, cap);
            velocityChange.y = 0;
            if (climbing && in) {
                // The ladder speed is the speed the body ends up with: the climbing speed step
                // has already set it when the stick is pushed, so only the difference is added.
                float climbVelocity = 0;
                if (in->moveY > 0.1f) {
                    climbVelocity = verticalSpeedAmt;
                } else if (in->jumpHold) {
                    inputY = 1;
                    inputYSmoothed = 1;
                    climbVelocity = climbSpeed * 0.75f;
                } else if (in->crouchHold) {
                    inputY = -1;
                    inputYSmoothed = 1;
                    climbVelocity = -0.75f * climbSpeed;
                }
                velocityChange.y = climbVelocity - body_->velocity().y;
            }
            body_->addForce(velocityChange, ForceMode::VelocityChange);
        }
    }
    if (hp < 1 || restarting) {
        // Dead: the body may topple and the view stops following the touch pad. The living
        // body glides on a frictionless capsule; the fallen one needs grip, and a brake on
        // rolling, to come to rest instead of sliding or rolling away.
        if (body_->freezeRotationX || body_->freezeRotationY || body_->freezeRotationZ) {
            body_->setFreezeRotation(false);
            body_->setDrag(body_->drag, std::max(body_->angularDrag, kRestingAngularDrag));
            // Friction is raised but never lowered, and shapeChanged() follows because the field
            // is written directly.
            if (capsule && capsule->friction < kRestingFriction) {
                capsule->friction = kRestingFriction;
                capsule->shapeChanged();
            }
        }
        if (SmoothMouseLookComponent) SmoothMouseLookComponent->setEnabled(false);
    }
}

void FPSRigidBodyWalker::verticalForces(float dt, Vec3 pos) {
    if (climbing) {
        // Gravity must be off on a ladder, or the body would slide down between climbing pushes.
        body_->setUseGravity(false);
        return;
    }
    if (!swimming) {
        // Multiplying by mass makes the acceleration equal `gravity` whatever the body weighs. It
        // comes on top of the body's own gravity, which is switched on again in case climbing or
        // swimming turned it off.
        body_->addForce({0, -static_cast<float>(gravity) * body_->mass, 0}, ForceMode::Force);
        body_->setUseGravity(true);
        return;
    }
    body_->setUseGravity(false);
    const float t = now();
    if (t - swimStartTime < 0.2f) {
        // Entering the water from a jump: pull the body under the surface instead of bobbing.
        if (t - landStartTime < 0.3f) {
            const float r = radius();
            const float h = capsuleHeight();
            if (!physics_->capsuleCast(pos, pos + axis::up * (h / 2.0f - 1.25f * r), r * 0.9f, -axis::up,
                                       capsuleCastHeight, static_cast<LayerMask>(clipMask), QueryTriggers::Ignore))
                body_->addForce({0, -6, 0}, ForceMode::VelocityChange);
        }
        return;
    }
    InputControl* in = InputComponent.get();
    const bool jumpHold = in && in->jumpHold;
    const bool crouchHold = in && in->crouchHold;
    const float step = 4.0f * dt;
    if (jumpHold && belowWater) {
        // At 4 units per second squared, rising from rest to 3 takes 0.75 s. With no button held
        // underwater the target is -0.2, a slow sinking.
        swimmingVerticalSpeed = easeToward(swimmingVerticalSpeed, 3.0f, step);
        // Swimming up on held breath with the button down would turn into a jump on surfacing. The
        // block lifts once the player is at the surface and has released jump.
        if (holdingBreath) canWaterJump = false;
    } else if (jumpHold) {
        swimmingVerticalSpeed = easeToward(swimmingVerticalSpeed, 0.0f, step);
    } else if (crouchHold) {
        swimmingVerticalSpeed = easeToward(swimmingVerticalSpeed, -3.0f, step);
    } else if (belowWater) {
        swimmingVerticalSpeed = easeToward(swimmingVerticalSpeed, -0.2f, step);
    } else {
        swimmingVerticalSpeed = 0.0f;
    }
    if (!belowWater && !jumpHold) canWaterJump = true;
    // climbAndSwimSpeed() has already replaced the vertical velocity earlier in this step unless a
    // jump is under way, so outside a jump these additions do not pile up.
    body_->addForce({0, swimmingVerticalSpeed, 0}, ForceMode::VelocityChange);
}

// ------------------------------------------------------------------ contacts

void FPSRigidBodyWalker::touching(const Contact& c) {
    const float lowest = height() - capsuleHeight() * 0.5f;
    const float r = radius();
    for (int i = 0; i < c.pointCount; ++i) {
        const ContactPoint& p = c.point(i);
        // With the body at height 10, capsule height 2 and radius 0.5, contacts at 9.5 or above
        // are ignored.
        if (p.point.y >= lowest + r) continue;  // only the lower hemisphere carries or slides
        const float angle = slopeAngle(p.normal);
        // Standing on a carrier makes the player its child so it travels along. parentState
        // prevents repeating this for each contact, and the 70 degree limit keeps a touch on the
        // carrier's side from attaching the player.
        if (!parentState && c.object && c.object->layer() == kCarrierLayer && angle < 70.0f) {
            object().setParent(c.object, true);
            parentState = true;
        }
        lowpos = std::min(lowpos, p.point.y);
        capsuleTooSteep = angle > static_cast<float>(slopeLimit) && !inWater && lowpos < lowest - 0.2f;
    }
}

void FPSRigidBodyWalker::onContactExit(const Contact& c) {
    if (c.object && c.object->layer() == kCarrierLayer) {
        // On leaving a carrier the player returns to the scene root when the WorldRecenter has
        // removed the prefab root, and otherwise to mainObj.
        const bool toRoot = WorldRecenterComponent && WorldRecenterComponent->removePrefabRoot;
        object().setParent(toRoot ? nullptr : mainObj.get(), true);
    }
    parentState = false;
    inWater = false;
    capsuleTooSteep = false;
    // Restarts the lowest-contact record from the present height, since touching() can only lower
    // it.
    lowpos = height();
}

}  // namespace sl
