// Moves the player's physics body: input smoothing, sprint and stamina, jumping, ground and slope
// probes, falls and fall damage, swimming, drowning, ladders, carriers, and the stance (stand,
// crouch, prone) and lean that go with it.
//
// Sections of the implementation:
//   FPSRigidBodyWalker.cpp        start-up, the frame step (jump and landing), the physics step,
//                                 sprint state, contacts
//   FPSRigidBodyWalkerStance.cpp  stance frame step, head-room tests, stance heights, lean
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace sl {

class SmoothMouseLook;
class FPSPlayer;
class InputControl;
class FPSPlayerController;
class Footsteps;
class WorldRecenter;
class Body;
class CapsuleCollider;
class PhysicsWorld;
class WeaponBehavior;

class FPSRigidBodyWalker final : public Component {
    SL_COMPONENT(FPSRigidBodyWalker)
public:
    // How the sprint button behaves: hold to run, tap to toggle, or either split by sprintDelay.
    enum sprintType { hold = 0, toggle = 1, both = 2 };

    // Carriers (platforms, elevators) that take a player standing on them along.
    static constexpr int kCarrierLayer = 15;

    // --- components found at start ---
    Ref<SmoothMouseLook> SmoothMouseLookComponent;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<InputControl> InputComponent;
    Ref<Footsteps> FootstepsComponent;
    Ref<WeaponBehavior> WeaponBehaviorComponent;  // copied from the player every physics step
    Ref<WorldRecenter> WorldRecenterComponent;
    ObjectRef mainObj;
    ObjectRef CameraObj;
    ObjectRef weaponObj;
    ObjectRef mainCamTransform;

    // --- input ---
    float inputXSmoothed = 0, inputYSmoothed = 0;
    float inputX = 0, inputY = 0;
    float InputYLerpSpeed = 0, InputXLerpSpeed = 0;
    float InputLerpSpeed = 3.0f;

    // --- speeds, sprint and stamina ---
    float walkSpeed = 4.0f;
    float sprintSpeed = 9.0f;
    int sprintMode = both;
    float sprintDelay = 0.4f;
    bool limitedSprint = true;
    bool sprintRegenWait = true;
    float sprintRegenTime = 3.0f;
    bool breathFxState = false;
    float staminaForSprint = 5.0f;
    float staminaForSprintAmt = 5.0f;
    bool catchBreathSound = true;
    bool staminaDepleted = false;
    float jumpSpeed = 3.0f;
    float climbSpeed = 4.0f;
    bool lowerGunForClimb = true, lowerGunForSwim = true, lowerGunForHold = true;
    bool holdingObject = false;
    bool hideWeapon = false;
    float swimSpeed = 4.0f;
    float holdBreathDuration = 15.0f;
    float drownDamage = 7.0f;
    float limitStrafeSpeed = 1.0f;
    float diagonalStrafeAmt = 0.7071f;
    float backwardSpeedPercentage = 0.6f;
    float crouchSpeedPercentage = 0.35f;
    float crouchSpeedAmt = 1.0f;
    float proneSpeedPercentage = 0.45f;
    float proneSpeedAmt = 1.0f;
    float strafeSpeedPercentage = 0.8f;
    float speedAmtY = 1.0f;
    float speedAmtX = 1.0f;
    bool zoomSpeed = false;
    float zoomSpeedPercentage = 0.6f;
    float zoomSpeedAmt = 1.0f;
    float speed = 0;

    // --- probes and forces ---
    float capsuleCastHeight = 0.75f;
    float capsuleCastDist = 0.4f;
    float rayCastHeight = 2.6f;
    float playerHeightMod = 0;
    int gravity = 15;
    int maxVelocityChange = 5;
    Vec3 moveDirection{0};
    Vec3 velocityChange{0};
    int slopeLimit = 50;
    bool grounded = false;
    bool rayTooSteep = false;
    bool capsuleTooSteep = false;
    Vec3 velocity{0};
    Ref<CapsuleCollider> capsule;
    Vec3 sweepHeight{0}, sweepBase{0};
    bool parentState = false;

    // --- water (written by water volumes) ---
    bool inWater = false;
    bool holdingBreath = false;
    bool belowWater = false;
    bool swimming = false;
    bool canWaterJump = true;
    float swimmingVerticalSpeed = 0;
    float swimStartTime = 0;
    float diveStartTime = 0;
    bool drowning = false;
    float drownStartTime = 0;

    // --- falling ---
    float airTime = 0;
    bool airTimeState = false;
    float fallDamageThreshold = 5.5f;
    float fallDamageMultiplier = 2.0f;
    float fallStartLevel = 0;
    float fallingDistance = 0;
    bool falling = false;

    // --- ladders ---
    bool climbing = false;
    bool noClimbingSfx = false;
    float verticalSpeedAmt = 4.0f;

    // --- jumping ---
    float antiBunnyHopFactor = 0.35f;
    bool jumping = false;
    float jumpTimer = 0;
    bool jumpfxstate = true;
    bool jumpBtn = true;
    float landStartTime = 0;

    // --- sprint state ---
    bool canRun = true;
    bool sprintActive = false;
    bool sprintBtnState = false;
    float sprintStartTime = 0;
    float sprintStart = -2.0f, sprintEnd = 0;
    bool sprintEndState = false, sprintStartState = false;
    bool cancelSprint = false;
    float sprintStopTime = 0;
    bool sprintStopState = true;
    bool moving = false;
    float lowpos = 0;
    AudioClipRef landfx;
    int clipMask = 0;  // bit per layer: what counts as ground, walls and ceilings

    // --- stance and lean ---
    bool allowProne = true;
    bool allowLeaning = true;
    float leanDistance = 0.75f;
    ObjectRef leanObj;
    Ref<CapsuleCollider> leanCol;
    float leanAmt = 0;
    float leanPos = 0;
    float leanVel = 0;
    Vec3 leanCheckPos{0}, leanCheckPos2{0};
    bool leanState = false;
    float standingCamHeight = 0.9f;
    float crouchingCamHeight = 0.45f;
    float proneCamHeight = -0.3f;
    float standingCapsuleheight = 2.0f;
    float crouchingCapsuleHeight = 1.25f;
    float crouchHeightPercentage = 0.5f;
    float midPos = 0.9f;
    bool crouched = false;
    bool crouchRisen = false;
    bool crouchState = false;
    bool prone = false;
    bool proneRisen = false;
    bool proneState = false;
    bool proneMove = false;
    float camDampSpeed = 0;

    static void describe(Describe<FPSRigidBodyWalker>& d);
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onContactEnter(const Contact& c) override { touching(c); }
    void onContactStay(const Contact& c) override { touching(c); }
    void onContactExit(const Contact& c) override;

    // Charges the player for a landing after a drop of `fallDistance` units.
    void CalculateFallingDamage(float fallDistance);

    // Room above the body for the standing (or crouching) capsule, this frame.
    bool roomToStand() const;
    bool roomToCrouch() const;

    // The body this component drives (null when the object has none).
    Body* body() const { return body_; }

private:
    // Frame steps.
    void stanceFrameStep();
    void jumpAndLanding();
    // Physics-step parts.
    void inputStep(float dt, float pitch);
    void groundedStep(float dt);
    void sprintStep(float dt);
    void easeFactors(float dt);
    void stanceHeightsStep();
    void leanStep(float dt);
    void climbAndSwimSpeed(float pitch, bool groundHit);
    void drownStep();
    bool groundProbe(Vec3 pos);
    void slopeRay(Vec3 pos);
    void face();
    void moveStep();
    void verticalForces(float dt, Vec3 pos);
    void touching(const Contact& c);

    bool roomFor(float capsuleHeight) const;
    float now() const;
    float height() const;
    float radius() const;
    float capsuleHeight() const;
    float viewPitch() const;
    float playerHitPoints() const;
    bool playerRestarting() const;
    bool playerZoomed() const;
    void setPlayerZoomed(bool z);
    void setControllerY(float y);
    void playAtCamera(const AudioClipRef& clip, float volume = 1.0f);
    void playCameraClip(const char* name);
    void pickLandingSound(const std::string& tag);
    void dirtLandingSound();

    Body* body_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    Ref<FPSPlayerController> controller_;  // the touch bridge, found on the first jump
    float levelLoadTime_ = 0;
};

}  // namespace sl
