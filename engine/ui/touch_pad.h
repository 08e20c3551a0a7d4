// The look pad: a finger dragging on its rect writes the movement of each frame, in screen
// pixels (right and up positive), into two float fields; a finger that stops, leaves the pad
// or lifts writes 0 within the frame. In resolution-independent mode the movement is divided
// by the screen size and multiplied by 500, so a swipe across the screen turns the view alike
// on every phone. With no finger on it, a captured mouse and the named stick axes drag it (the
// stick through a radial dead zone, rescaled so a small push past it turns slowly).
//
//   {"type": "TouchPad", "xAxis": {"ref": "GameManager", "field": "FPSPlayerController.xLook"},
//    "yAxis": {"ref": "GameManager", "field": "FPSPlayerController.yLook"}}
#pragma once

#include "engine/ui/float_field.h"
#include "engine/ui/widget.h"

#include <string>

namespace sl {

// The look pad: per-frame drag movement out.
class TouchPad final : public PointerTarget {
    SL_COMPONENT(TouchPad)
public:
    FloatField xAxis, yAxis;
    bool horizontal = true, vertical = true;  // a disabled axis reads 0
    bool resolutionIndependent = false;
    bool mouseLook = true;        // a captured cursor's motion drags the pad
    std::string stickX, stickY;   // named axes (gamepad look stick); empty: none
    float stickSpeed = 900;       // pixels per second at full stick deflection
    float stickDeadZone = 0.25f;  // radial: a resting stick's drift does not turn the view

    static void describe(Describe<TouchPad>& d);

    // The value written this frame (after the resolution-independent scaling).
    Vec2 value() const { return value_; }

    void pointerDown(const PointerEvent& e) override;
    void pointerMove(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void afterPointers(bool held) override;
    void onDisable() override;

private:
    void write(Vec2 pixels);
    Vec2 moved_{0};  // finger movement this frame, pixels, y down
    bool inside_ = true;
    Vec2 value_{0};
};

}  // namespace sl
