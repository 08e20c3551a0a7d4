// An enemy soldier's mind: stands guard or walks its waypoint route, looks for the player (sight
// shortened by crouching and lying down, widened by shots heard and hits taken), chases, turns
// to face, shoots through its gun, and runs to where it last saw the player when it loses them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/routine/routine.h"

#include <string_view>
#include <vector>

namespace sl {

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;
class CharacterMover;
class ClipPlayer;
class AutoWayPoint;

class AI final : public Component {
    SL_COMPONENT(AI)
public:
    static constexpr int kIdleLayer = 9;     // enemies that do not hunt the player
    static constexpr int kPlayerLayer = 11;  // bodies on it are never pushed
    static constexpr LayerMask kSightBlockers = layerBit(10) | layerBit(19);
    static constexpr float kLookInterval = 0.75f;

    ObjectRef playerObj;
    Ref<FPSRigidBodyWalker> FPSWalker;
    Ref<PlayerWeapons> PlayerWeaponsComponent;
    Ref<WeaponBehavior> WeaponBehaviorComponent;
    Ref<CharacterMover> controller;
    ObjectRef objectWithAnims;
    float randomSpawnChance = 1.0f;
    float runSpeed = 6.0f;
    float walkSpeed = 1.0f;
    float walkAnimSpeed = 1.0f;
    float runAnimSpeed = 1.0f;
    float speedAmt = 1.0f;
    float pushPower = 5.0f;
    float rotationSpeed = 5.0f;
    bool targetPlayer = true;
    float shootRange = 15.0f;
    float attackRange = 30.0f;
    float listenRange = 30.0f;
    float shotDuration = 0.0f;
    float shootAnimSpeed = 1.0f;
    float attackRangeAmt = 30.0f;
    float sneakRangeMod = 0.4f;
    float shootAngle = 3.0f;
    float dontComeCloserRange = 5.0f;
    float delayShootTime = 0.35f;
    float eyeHeight = 0.4f;
    float pickNextWaypointDistance = 2.0f;
    ObjectRef target;
    float lastSearchTime = 0;
    float targetDistance = 0;
    bool pursueTarget = false;
    Vec3 lastVisiblePlayerPosition{0};
    float timeout = 3.0f;
    bool heardPlayer = false;
    ObjectRef myTransform;
    bool doPatrol = true;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    Ref<AutoWayPoint> curWayPoint;
    Ref<AutoWayPoint> firstWayPoint;
    int searchMask = 0;
    bool countBackwards = false;

    static void describe(Describe<AI>& d);
    void onEnable() override;
    void onDisable() override;
    void onMoverHit(const MoverHit& hit) override;

    Routine StandWatch();
    Routine Patrol();
    Routine AttackPlayer();
    Routine Shoot();
    Routine SearchPlayer(Vec3 position);
    bool CanSeeTarget();
    bool MoveTowards(Vec3 position);
    void RotateTowards(Vec3 position);
    AutoWayPoint* PickNextWaypoint(AutoWayPoint* currentWaypoint);
    void SetSpeed(float speed);

    // Ends every sequence and leaves the soldier standing where it is (death).
    void stopBehaviour();
    bool stopped() const { return stopped_; }
    // Cross-fades every clip player of the soldier that holds `clip`.
    void crossFadeAll(std::string_view clip, float fade = 0.3f);
    // The playing length of `clip` on the first player that holds it (0 when none does).
    float clipLength(std::string_view clip) const;

private:
    void findPlayers();
    void setUpClips();
    bool grounded() const;
    void fall();
    void turnTowards(Vec3 flatDir, float fraction);
    float aimAngle() const;
    float now() const;
    bool blocked(Vec3 from, Vec3 to) const;
    bool hearsShot();
    void showLocomotion(int clip);
    // The steps of one shot, shared by Shoot and the attack loop (which runs them without
    // starting a child sequence, so a fight allocates nothing per shot).
    void beginShot();
    void fireShot();
    double restAfterShot();
    // One step of the search: go on towards the last seen point while the clock runs.
    void searchStep(Vec3 position);
    // Whether the idle state should attack now (one look every 0.75 s).
    bool idleLook();
    bool endOfRoute(const AutoWayPoint& w) const;

    std::vector<Ref<ClipPlayer>> players_;
    bool playersFound_ = false;
    int lastClip_ = -1;  // locomotion clip shown: 0 idle, 1 walk, 2 run
    bool stopped_ = false;
};

}  // namespace sl
