// An enemy soldier's mind: stands guard or walks its waypoint route, looks for the player (sight
// shortened by crouching and lying down, widened by shots heard and hits taken), chases, turns
// to face, shoots through its gun, and runs to where it last saw the player when it loses them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/routine/routine.h"

#include <vector>

namespace sl {

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;
class CharacterMover;
class ClipPlayer;
class AutoWayPoint;
class PhysicsWorld;

class AI final : public Component {
    SL_COMPONENT(AI)
public:
    static constexpr int kIdleLayer = 9;     // enemies that do not hunt the player
    static constexpr int kPlayerLayer = 11;  // bodies on it are never pushed
    static constexpr LayerMask kSightBlockers = layerBit(10) | layerBit(19);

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

    // Ends every sequence and leaves the soldier standing where it is (death).
    void stopBehaviour();
    bool stopped() const { return stopped_; }
    // Cross-fades every clip player of the soldier that holds `clip`.
    void crossFadeAll(std::string_view clip, float fade = 0.3f);

private:
    std::vector<Ref<ClipPlayer>> players_;
    bool stopped_ = false;
};

}  // namespace sl
