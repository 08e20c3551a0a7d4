/*
 * Gathers one frame of player input into plain fields that other components read. Named bindings
 * come from the engine's Input and touch values from FPSPlayerController; some fields take either
 * source, others just one. The D-pad axes and the touch carry button have no press event here, so
 * their presses are worked out by comparing with memory kept from the previous read. Readers such
 * as the stance step see the values of the latest read.
 */
#include "game/player/InputControl.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/player/FPSPlayerController.h"

#include <cmath>

namespace sl {

void InputControl::describe(Describe<InputControl>& d) {
    d.SL_FIELD(fireHold)
        .SL_FIELD(reloadPress)
        .SL_FIELD(fireModePress)
        .SL_FIELD(jumpHold)
        .SL_FIELD(jumpPress)
        .SL_FIELD(crouchHold)
        .SL_FIELD(proneHold)
        .SL_FIELD(sprintHold)
        .SL_FIELD(zoomHold)
        .SL_FIELD(leanLeftHold)
        .SL_FIELD(leanRightHold)
        .SL_FIELD(useHold)
        .SL_FIELD(holsterPress)
        .SL_FIELD(dropPress)
        .SL_FIELD(bulletTimePress)
        .SL_FIELD(moveHold)
        .SL_FIELD(movePress)
        .SL_FIELD(throwHold)
        .SL_FIELD(helpPress)
        .SL_FIELD(pausePress)
        .SL_FIELD(restartHold)
        .SL_FIELD(exitHold)
        .SL_FIELD(selectNextPress)
        .SL_FIELD(selectPrevPress)
        .SL_FIELD(mouseWheel)
        .SL_FIELD(leftHold)
        .SL_FIELD(rightHold)
        .SL_FIELD(forwardHold)
        .SL_FIELD(backHold)
        .SL_FIELD(moveXButton)
        .SL_FIELD(moveYButton)
        .SL_FIELD(deadzone)
        .SL_FIELD(moveInput)
        .SL_FIELD(lookInput)
        .SL_FIELD(moveX)
        .SL_FIELD(moveY)
        .SL_FIELD(lookX)
        .SL_FIELD(lookY)
        .SL_FIELD(xValue)
        .SL_FIELD(yValue);
}

void InputControl::update() { readInput(); }

Vec2 InputControl::applyDeadzone(Vec2 v, float dz) { return radialDeadZone(v, dz); }

namespace {

// One D-pad axis: holds every frame it is pushed, a press only on the first, edge memory cleared
// when it centres.
void dpad(float a, bool& posHold, bool& negHold, bool& posPress, bool& negPress, bool& posState, bool& negState) {
    // For readings 1, 1, 0, 1 the press flag goes true, false, false, true, while the hold flag
    // follows the axis.
    if (a > 0) {
        posHold = true;
        negHold = false;
        // Forgetting the other side lets a swing straight from one side to the other and back
        // count as a new press.
        negState = false;
        posPress = !posState;
        if (posPress) posState = true;
    } else if (a < 0) {
        posHold = false;
        negHold = true;
        posState = false;
        negPress = !negState;
        if (negPress) negState = true;
    } else {
        posHold = negHold = posPress = negPress = posState = negState = false;
    }
}

}  // namespace

// Meant to run once a frame: each read uses up the press edges of the D-pad and the touch carry
// button, so a second read would clear those presses before anyone saw them.
void InputControl::readInput() {
    const Input* in = Input::of(engine());
    // Without an Input these helpers report buttons as up and axes as 0, so the rest needs no null
    // checks.
    auto held = [in](const char* n) { return in && in->button(n); };
    auto down = [in](const char* n) { return in && in->buttonDown(n); };
    auto axis = [in](const char* n) { return in ? in->axis(n) : 0.0f; };

    leftHold = held("Left");
    rightHold = held("Right");
    forwardHold = held("Forward");
    backHold = held("Back");
    // Opposite buttons held together cancel out to 0.
    xValue = leftHold == rightHold ? 0.0f : (leftHold ? -1.0f : 1.0f);
    yValue = forwardHold == backHold ? 0.0f : (forwardHold ? 1.0f : -1.0f);

    lookInput = applyDeadzone({axis("Joystick Look X"), axis("Joystick Look Y")}, deadzone);

    // Looked up once per read rather than once per copied value: the result is the same.
    const FPSPlayerController* pc = FPSPlayerController::find(engine(), controller_);
    // The warning is given once, though the lookup is repeated on each read.
    if (!pc)
        log::once("InputControl.noController", log::Level::Warn,
                  "InputControl: no FPSPlayerController on \"GameManager\"; touch input is ignored");
    const float dt = engine().time().deltaTime();
    // Fields fed by touch alone are written only when a controller exists; otherwise they keep the
    // values they already have.
    if (pc) {
        moveX = pc->xValue;
        moveY = pc->yValue;
        // Turns a look rate into this frame's share: a rate of 10 with a step of 0.02 gives 0.8.
        // SmoothMouseLook applies its sensitivity on top.
        lookX = pc->xLook * dt * 4;
        lookY = pc->yLook * dt * 4;
        fireHold = pc->fireHold;
    }

    dpad(axis("Xbox Dpad X"), xboxDpadRightHold, xboxDpadLeftHold, xboxDpadRightPress, xboxDpadLeftPress, xbdpRstate,
         xbdpLstate);
    dpad(axis("Xbox Dpad Y"), xboxDpadUpHold, xboxDpadDownHold, xboxDpadUpPress, xboxDpadDownPress, xbdpUstate,
         xbdpDstate);

    mouseWheel = axis("Mouse Scroll Wheel");

    if (pc) reloadPress = pc->reloadPress;
    fireModePress = down("Fire Mode");
    if (pc) {
        jumpHold = pc->jumpHold;
        jumpPress = pc->jumpPress;
    }
    // Either source is enough, so letting go of the key does not end a crouch still held by touch.
    crouchHold = held("Crouch") || (pc && pc->crouchHold);
    proneHold = held("Prone");
    if (pc) sprintHold = pc->sprintHold;
    leanLeftHold = held("Lean Left");
    leanRightHold = held("Lean Right");
    if (pc) {
        // Fed by the controller's press flag, so it stays true for as long as the controller keeps
        // that flag set.
        useHold = pc->actionPress;
        holsterPress = pc->HolsterPress;
    }

    dropPress = down("Drop Weapon");
    bulletTimePress = down("Bullet Time");
    // The touch carry button toggles; its press is the frame it turns on.
    const bool touchMove = pc && pc->moveObjectHold;
    moveHold = held("Move Object") || touchMove;
    // With the touch flag off, on, on over three reads, the press is true on the second one only.
    movePress = down("Move Object") || (touchMove && !touchMoveWas_);
    // Has to come after the press test, which needs the previous read's value.
    touchMoveWas_ = touchMove;
    throwHold = held("Throw Object") || (pc && pc->throwObjectHold);
    helpPress = down("Help");
    pausePress = down("Pause");
    restartHold = held("Restart");
    exitHold = held("Exit");

    if (pc) selectNextPress = pc->changeWeapon;
    selectPrevPress = down("Select Previous Weapon");
    // Must stay in the same order as the button names below, since the loop pairs them by index;
    // weapon 0 comes last, at index 9.
    bool* weap[] = {&selectWeap1Press, &selectWeap2Press, &selectWeap3Press, &selectWeap4Press, &selectWeap5Press,
                    &selectWeap6Press, &selectWeap7Press, &selectWeap8Press, &selectWeap9Press, &selectWeap0Press};
    static const char* const kWeapButtons[] = {
        "Select Weapon 1", "Select Weapon 2", "Select Weapon 3", "Select Weapon 4", "Select Weapon 5",
        "Select Weapon 6", "Select Weapon 7", "Select Weapon 8", "Select Weapon 9", "Select Weapon 0"};
    for (int i = 0; i < 10; ++i) *weap[i] = down(kWeapButtons[i]);
}

}  // namespace sl
