// The sideways head bob while walking, handed to the camera as CameraKick.dampOriginX.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class FPSRigidBodyWalker;
class CameraKick;

class HorizontalBob final : public Component {
    SL_COMPONENT(HorizontalBob)
public:
    // Looked up from playerObj in start; without it update does nothing.
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<CameraKick> CameraKickComponent;
    ObjectRef playerObj;
    // Phase of the sine in radians, wrapped after a full turn and reset to 0 when not walking.
    float timer = 0;
    float bobbingSpeed = 0;
    float bobbingAmount = 0;
    float translateChange = 0;
    float waveslice = 0;
    // Working speed of smoothDamp, which has to survive from frame to frame.
    float dampVelocity = 0;
    float totalAxes = 0;
    float dampOrg = 0;
    float dampTo = 0;
    float horizontal = 0, vertical = 0;
    float inputSpeed = 0;

    static void describe(Describe<HorizontalBob>& d);
    void start() override;
    void update() override;
};

}  // namespace sl
