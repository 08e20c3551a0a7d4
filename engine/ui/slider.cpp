/*
 * Implements a value slider and an on/off toggle on top of Button. Touches, drags and sideways
 * navigation on the slider all end in setValue, which clamps, snaps and stores the value, moves
 * the fill and handle, and then runs the bindings. The toggle flips its state and switches its
 * children before handing the click to Button.
 */
#include "engine/ui/slider.h"

#include "engine/core/object.h"
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace sl {

void Slider::describe(Describe<Slider>& d) {
    d.base<Button>();
    d.SL_FIELD(minValue).SL_FIELD(maxValue).SL_FIELD(value).SL_FIELD(step).SL_FIELD(fill).SL_FIELD(handle);
    d.SL_FIELD(onValueChanged);
}

void Slider::start() {
    // Brings the loaded value into range and onto the grid without running the bindings.
    setValue(value, false);
    place();
}

float Slider::fraction() const {
    const float span = maxValue - minValue;
    return span > 0 ? std::clamp((value - minValue) / span, 0.0f, 1.0f) : 0.0f;
}

float Slider::valueAt(float x) const {
    const Rect& r = screenRect();
    const float t = r.w > 0 ? std::clamp((x - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
    return minValue + t * (maxValue - minValue);
}

// A NaN or infinite `v` becomes the low end. With a range of 0.2 to 3 and a step of 0.5, 1.3 lies
// 2.2 steps up and snaps to 1.2.
void Slider::setValue(float v, bool notify) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // Snapped from the low end, so the ends themselves are always reachable.
    if (step > 0 && v < hi) v = std::min(hi, lo + std::round((v - lo) / step) * step);
    const bool moved = v != value;
    value = v;
    place();
    if (moved && notify) invokeAll(onValueChanged);
}

void Slider::pointerDown(const PointerEvent& e) {
    Button::pointerDown(e);
    setValue(valueAt(e.position.x));
}

void Slider::pointerMove(const PointerEvent& e) { setValue(valueAt(e.position.x)); }

bool Slider::navigate(Vec2 dir) {
    if (dir.x == 0) return false;  // up and down still move between the settings
    // Without a step, one press moves a twentieth of the range: 0.05 for 0 to 1.
    const float by = step > 0 ? step : (maxValue - minValue) / 20.0f;
    setValue(value + (dir.x > 0 ? by : -by));
    return true;
}

void Slider::place() {
    const float t = fraction();
    if (Object* f = fill.get())
        if (UiRect* r = f->getComponent<UiRect>()) {
            r->anchorMin = {0, 0};
            // The fill spans from the left edge to the fraction t through its anchors alone, hence
            // the zero size and offset.
            r->anchorMax = {t, 1};
            r->size = {0, 0};
            r->offset = {0, 0};
            r->pivot = {0, 0.5f};
        }
    if (Object* h = handle.get())
        if (UiRect* r = h->getComponent<UiRect>()) {
            r->anchorMin = r->anchorMax = {t, 0.5f};
            r->pivot = {0.5f, 0.5f};
            r->offset = {0, 0};
        }
}

void Toggle::describe(Describe<Toggle>& d) {
    d.base<Button>();
    d.SL_FIELD(isOn).SL_FIELD(on).SL_FIELD(off);
}

void Toggle::start() { show(); }

void Toggle::setOn(bool v) {
    isOn = v;
    show();
}

void Toggle::click() {
    isOn = !isOn;
    show();
    Button::click();
}

void Toggle::show() {
    if (Object* o = on.get()) o->setActive(isOn);
    if (Object* o = off.get()) o->setActive(!isOn);
}

}  // namespace sl
