// The vertical head bob and the bob's pitch, yaw and roll while walking, on top of the stance's
// camera height; calls one footstep per bob cycle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class FPSRigidBodyWalker;
class CameraKick;
class Footsteps;
class Ironsights;

class VerticalBob final : public Component {
    SL_COMPONENT(VerticalBob)
public:
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<Ironsights> IronsightsComponent;
    Ref<CameraKick> CameraKickComponent;
    Ref<Footsteps> FootstepsComponent;
    ObjectRef playerObj;
    float timer = 0, timerRoll = 0;
    float bobbingSpeed = 0;
    float dampOrg = 0, dampTo = 0;
    Vec3 tempLocalEulerAngles{0};
    float bobbingAmount = 0;
    float rollingAmount = 0;
    float yawingAmount = 0;
    float pitchingAmount = 0;
    float midpoint = 0;
    float idleYBob = 0;
    float translateChange = 0, translateChangeRoll = 0, translateChangePitch = 0, translateChangeYaw = 0;
    float waveslice = 0, wavesliceRoll = 0;
    float dampVelocity = 0;
    Vec3 dampVelocity2{0};
    float totalAxes = 0;
    float horizontal = 0, vertical = 0;
    float inputSpeed = 0;

    static void describe(Describe<VerticalBob>& d);
    void start() override;
    void update() override;
};

}  // namespace sl
