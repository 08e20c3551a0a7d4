// Turns the node that carries the weapons so it lags a little behind the camera, and rolls it
// with the footstep bob and the player's lean.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class FPSRigidBodyWalker;
class Ironsights;
class HorizontalBob;
class FPSPlayer;
class WeaponBehavior;

class GunSway final : public Component {
    SL_COMPONENT(GunSway)
public:
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<Ironsights> IronsightsComponent;
    Ref<sl::HorizontalBob> HorizontalBob;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<WeaponBehavior> WeaponBehaviorComponent;
    ObjectRef cameraObj, playerObj, weaponObj;
    ObjectRef myTransform;
    float dampSpeed = 0.001f;
    float dampVelocity1 = 0, dampVelocity2 = 0, dampVelocity6 = 0;
    Vec3 targetRotation{0};
    Vec3 targetRotation2{0};
    float targetRotationRoll = 0;
    float zAxis1 = 0, zAxis2 = 0;
    float localSide = 0, localRaise = 0, localRoll = 0;
    float swingAmt = 0.035f, swingSpeed = 9.0f;
    float rollSpeed = 0;
    float gunBobRoll = 10.0f, gunBobYaw = 16.0f;
    float swayAmount = 1.0f, rollSwayAmount = 1.0f;
    float walkBobYawAmount = 1.0f, walkBobRollAmount = 1.0f, sprintBobYawAmount = 1.0f, sprintBobRollAmount = 1.0f;

    static void describe(Describe<GunSway>& d);
    void start() override;
    void update() override;

private:
    ObjectRef mainCam_;  // found once: the camera whose roll the node follows
};

}  // namespace sl
