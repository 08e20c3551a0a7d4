// The movement joystick: a finger anywhere on its rect deflects it; the deflection (-1..1 per
// axis, right and up positive, at most 1 long) is written into two float fields of a game
// component on every drag, the thumb follows the finger, and lifting the finger recentres it
// and writes 0, 0. With no finger on it, the named axes (keys, a gamepad stick) deflect it.
//
//   {"type": "Joystick", "thumb": {"ref": "HUD/Stick/Thumb"},
//    "xAxis": {"ref": "GameManager", "field": "FPSPlayerController.xValue"},
//    "yAxis": {"ref": "GameManager", "field": "FPSPlayerController.yValue"}}
//
// The axis targets are field references (FloatField) rather than bindings: the game's
// controller keeps plain fields, not setter operations.
#pragma once

#include "engine/ui/float_field.h"
#include "engine/ui/widget.h"

#include <string>

namespace sl {

// The movement stick: finger or axes in, normalised deflection out.
class Joystick final : public PointerTarget {
    SL_COMPONENT(Joystick)
public:
    FloatField xAxis, yAxis;
    ObjectRef thumb;        // a child with a UiRect, moved with the deflection
    float radius = 110;     // canvas units of thumb travel for a full deflection
    float deadZone = 0;     // shorter deflections read 0
    bool floating = false;  // the finger's first position is the centre, not the rect's centre
    std::string axisX = "Horizontal", axisY = "Vertical";  // named axes; empty: none

    static void describe(Describe<Joystick>& d);

    Vec2 value() const { return value_; }
    bool held() const { return pointerCount() > 0; }

    void pointerDown(const PointerEvent& e) override;
    void pointerMove(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void afterPointers(bool held) override;
    void onDisable() override;

private:
    void deflect(Vec2 v);
    void release();
    void placeThumb();
    Vec2 centre_{0};
    Vec2 value_{0};
    bool fromAxes_ = false;
};

}  // namespace sl
