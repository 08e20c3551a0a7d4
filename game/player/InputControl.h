// The one place the player's components read input from: each frame it copies the touch values
// of the controller on "GameManager" and reads the named keyboard and gamepad bindings.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class FPSPlayerController;

class InputControl final : public Component {
    SL_COMPONENT(InputControl)
public:
    bool fireHold = false;
    bool reloadPress = false;
    bool fireModePress = false;
    bool jumpHold = false;
    bool jumpPress = false;
    bool crouchHold = false;
    bool proneHold = false;
    bool sprintHold = false;
    bool zoomHold = false;  // written only by the controller's aim button
    bool leanLeftHold = false;
    bool leanRightHold = false;
    bool useHold = false;
    bool holsterPress = false;
    bool dropPress = false;
    bool bulletTimePress = false;
    bool moveHold = false;
    bool movePress = false;
    bool throwHold = false;
    bool helpPress = false;
    bool pausePress = false;
    bool restartHold = false;
    bool exitHold = false;
    bool selectNextPress = false;
    bool selectPrevPress = false;
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false, selectWeap4Press = false,
         selectWeap5Press = false, selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
         selectWeap9Press = false, selectWeap0Press = false;
    float mouseWheel = 0;
    bool leftHold = false;
    bool rightHold = false;
    bool forwardHold = false;
    bool backHold = false;
    float moveXButton = 0;
    float moveYButton = 0;
    float deadzone = 0.25f;
    Vec2 moveInput{0, 0};
    Vec2 lookInput{0, 0};
    float moveX = 0;
    float moveY = 0;
    float lookX = 0;
    float lookY = 0;
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false, xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false, xboxDpadDownPress = false;
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;
    float xValue = 0;
    float yValue = 0;

    static void describe(Describe<InputControl>& d);
    void update() override;

    // The per-frame read, callable directly (tests, and an explicit order in the rig).
    void readInput();

    // The radial dead zone of the look stick, rescaled so it starts at 0 at its edge.
    static Vec2 applyDeadzone(Vec2 v, float deadzone);

private:
    Ref<FPSPlayerController> controller_;  // the touch bridge, found on the first read
    bool touchMoveWas_ = false;            // the touch carry toggle as of the last read
};

}  // namespace sl
