/*
 * Collects finger movement as events arrive and turns it into one value per frame. pointerMove
 * adds to moved_; afterPointers, which has to run after the frame's pointer events, picks the
 * finger or else the mouse and stick, clears moved_ and passes the result to write().
 */
#include "engine/ui/touch_pad.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace sl {

void TouchPad::describe(Describe<TouchPad>& d) {
    d.base<PointerTarget>();
    d.SL_FIELD(xAxis)
        .SL_FIELD(yAxis)
        .SL_FIELD(horizontal)
        .SL_FIELD(vertical)
        .SL_FIELD(resolutionIndependent)
        .SL_FIELD(mouseLook)
        .SL_FIELD(stickX)
        .SL_FIELD(stickY)
        .SL_FIELD(stickSpeed)
        .SL_FIELD(stickDeadZone);
}

void TouchPad::write(Vec2 px) {
    // Up is positive for the view, screen y grows downwards.
    Vec2 v{horizontal ? px.x : 0.0f, vertical ? -px.y : 0.0f};
    // A swipe of 192 pixels on a screen 1920 wide becomes 50. Each axis is divided by its own
    // screen dimension.
    if (resolutionIndependent && v != Vec2(0)) {
        const UiSystem* ui = UiSystem::of(engine());
        const Vec2 screen = ui ? ui->screenSize() : Vec2(1920, 1080);
        v = {v.x / screen.x * 500.0f, v.y / screen.y * 500.0f};
    }
    value_ = v;
    xAxis.set(engine(), v.x);
    yAxis.set(engine(), v.y);
}

void TouchPad::pointerDown(const PointerEvent& e) {
    // The count already includes this finger, so a second one does not wipe the movement of the
    // first.
    if (pointerCount() > 1) return;
    moved_ = {0, 0};
    inside_ = e.inside;
}

void TouchPad::pointerMove(const PointerEvent& e) {
    moved_ += e.delta;
    inside_ = e.inside;
}

void TouchPad::pointerUp(const PointerEvent&) {
    if (pointerCount() > 0) return;
    moved_ = {0, 0};
    write({0, 0});
}

void TouchPad::afterPointers(bool fingerOn) {
    Vec2 px{0, 0};
    if (fingerOn) {
        // A finger that has slid off the pad no longer looks.
        if (inside_) px = moved_;
    } else if (Input* in = Input::of(engine())) {
        const UiSystem* ui = UiSystem::of(engine());
        // While the mouse acts as a finger its motion arrives as touch movement, so it is not read
        // as mouse look too.
        const bool mouseIsFinger = in->touch(kMouseTouchId) != nullptr;
        if (mouseLook && ui && ui->cursorCaptured() && !mouseIsFinger) px += in->mouseDelta();
        Vec2 stick{0, 0};
        if (!stickX.empty() && in->hasAxis(stickX)) stick.x = in->axis(stickX);
        if (!stickY.empty() && in->hasAxis(stickY)) stick.y = -in->axis(stickY);  // stick up: screen up
        // The stick gives a speed, so it is multiplied by the frame time: 900 at full push is 15
        // pixels in a sixtieth of a second. The mouse delta is already a distance.
        px += radialDeadZone(stick, stickDeadZone) * stickSpeed * engine().time().unscaledDelta;
    }
    moved_ = {0, 0};
    // Written even when nothing moved, which is how a resting finger comes to read 0.
    write(px);
}

void TouchPad::onDisable() {
    moved_ = {0, 0};
    // Only a pad whose last value was not 0 resets its fields; otherwise the view would go on
    // turning with the last movement.
    if (value_ == Vec2(0)) return;
    value_ = {0, 0};
    xAxis.setQuietly(engine(), 0);
    yAxis.setQuietly(engine(), 0);
}

}  // namespace sl
