// Turns the touch-pad look input into the view's yaw and pitch (with pending recoil folded in),
// smooths the rig's rotation toward it, and starts each level facing that level's heading.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace sl {

class InputControl;

class SmoothMouseLook final : public Component {
    SL_COMPONENT(SmoothMouseLook)
public:
    Ref<InputControl> InputComponent;
    ObjectRef playerObj;
    std::vector<float> spawnRotation;  // starting yaw per level, entry L - 1 for level L
    float currentRotation = 0;
    float sensitivity = 4.0f;
    float sensitivityAmt = 4.0f;
    float minimumX = -360.0f, maximumX = 360.0f;
    float minimumY = -85.0f, maximumY = 85.0f;
    float rotationX = 0, rotationY = 0;
    float inputY = 0;  // view pitch including recoil, positive looking up
    float smoothSpeed = 5.0f;
    Quat originalRotation{1, 0, 0, 0};
    float recoilX = 0, recoilY = 0;
    // The player's settings on top of the scene's tuning: look and aiming sensitivity scales
    // and an inverted vertical look.
    float lookScale = 1, aimScale = 1;
    bool invertY = false;

    static void describe(Describe<SmoothMouseLook>& d);
    void start() override;
    void update() override;

    // Remainder of angle / 360 (sign of the angle), then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
};

}  // namespace sl
