// A slider and a toggle: the settings widgets. Both are buttons underneath, so a finger, the
// mouse and the arrow keys or a pad's D-pad (through the focus navigator) all work them.
//
//   {"type": "Slider", "minValue": 0.2, "maxValue": 3, "value": 1, "step": 0.1,
//    "fill": {"ref": "LookSlider/Fill"}, "handle": {"ref": "LookSlider/Handle"},
//    "onValueChanged": [{"target": "Settings", "call": "SettingsScreen.LookChanged"}]}
//
// A finger anywhere on the slider's rect sets the value under it and follows the drag; while
// the slider has the focus, left and right step it by `step` instead of moving the focus. The
// bindings of onValueChanged run after every change (the new value is value()).
//
// A toggle flips on a tap, a click or the submit key, and shows its state by switching the
// `on` and `off` children, then runs its click bindings (isOn is already the new state).
#pragma once

#include "engine/ui/button.h"

namespace sl {

class Slider final : public Button {
    SL_COMPONENT(Slider)
public:
    float minValue = 0, maxValue = 1;
    float value = 0;
    float step = 0.1f;  // keys and pad; also the grid values snap to (0: none)
    ObjectRef fill;     // a child with a UiRect stretched from the left to the value
    ObjectRef handle;   // a child with a UiRect placed at the value
    std::vector<Binding> onValueChanged;

    static void describe(Describe<Slider>& d);
    void start() override;

    // Clamps and snaps `v`; runs onValueChanged when the value moved (and `notify`).
    void setValue(float v, bool notify = true);
    // The value a finger at screen x (pixels) picks.
    float valueAt(float x) const;
    // 0..1 along the track.
    float fraction() const;

    void pointerDown(const PointerEvent& e) override;
    void pointerMove(const PointerEvent& e) override;
    bool navigate(Vec2 dir) override;

private:
    void place();
};

class Toggle final : public Button {
    SL_COMPONENT(Toggle)
public:
    bool isOn = false;
    ObjectRef on, off;  // shown while on / off (either may be empty)

    static void describe(Describe<Toggle>& d);
    void start() override;

    void setOn(bool v);  // without running the bindings (a screen showing stored state)
    void click() override;

private:
    void show();
};

}  // namespace sl
