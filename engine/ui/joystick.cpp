/*
 * Turns a finger's drag, or the named axes while no finger is down, into a deflection of length 1
 * at most. Both inputs end in deflect(), which stores the value, moves the thumb and writes the
 * two fields. Positions on screen are pixels while the thumb's offset is in canvas units, so
 * uiScale() converts between them. centre_ has to be set before deflect() runs, because the thumb
 * is placed relative to it.
 */
#include "engine/ui/joystick.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/layout.h"

namespace sl {

void Joystick::describe(Describe<Joystick>& d) {
    d.base<PointerTarget>();
    d.SL_FIELD(xAxis)
        .SL_FIELD(yAxis)
        .SL_FIELD(thumb)
        .SL_FIELD(radius)
        .SL_FIELD(deadZone)
        .SL_FIELD(floating)
        .SL_FIELD(axisX)
        .SL_FIELD(axisY);
}

namespace {

Vec2 centreOf(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

Vec2 clampLength(Vec2 v) {
    const float l = glm::length(v);
    return l > 1 ? v / l : v;
}

}  // namespace

void Joystick::deflect(Vec2 v) {
    // Clamping comes first, so (3, 4) becomes (0.6, 0.8). A length exactly equal to deadZone still
    // counts as a deflection.
    v = clampLength(v);
    if (glm::length(v) < deadZone) v = {0, 0};
    value_ = v;
    placeThumb();
    // The thumb moves first, then the game hears the value, as a drag handler would do it.
    xAxis.set(engine(), v.x);
    yAxis.set(engine(), v.y);
}

void Joystick::release() {
    value_ = {0, 0};
    fromAxes_ = false;
    centre_ = centreOf(screenRect());
    placeThumb();
    xAxis.set(engine(), 0);
    yAxis.set(engine(), 0);
}

void Joystick::placeThumb() {
    Object* t = thumb.get();
    UiRect* r = t ? t->getComponent<UiRect>() : nullptr;
    if (!r) return;
    const float s = uiScale() > 0 ? uiScale() : 1.0f;
    // The thumb's offset is in canvas units below the stick's own rect, y down.
    const Vec2 base = (centre_ - centreOf(screenRect())) / s;
    // While held, a zero value leaves the thumb at centre_, which for a floating stick is where
    // the finger landed.
    r->offset = (value_ == Vec2(0) && !held()) ? Vec2(0) : base + Vec2(value_.x, -value_.y) * radius;
}

void Joystick::pointerDown(const PointerEvent& e) {
    if (pointerCount() > 1) return;  // the first finger steers
    fromAxes_ = false;
    centre_ = floating ? e.position : centreOf(screenRect());
    pointerMove(e);
}

void Joystick::pointerMove(const PointerEvent& e) {
    // With radius 110 and a scale of 2, travel is 220 pixels, so a finger 110 pixels right of the
    // centre gives x = 0.5.
    const float travel = radius * (uiScale() > 0 ? uiScale() : 1.0f);
    if (travel <= 0) return;
    const Vec2 d = (e.position - centre_) / travel;
    deflect({d.x, -d.y});  // screen y grows downwards; the stick's up is positive
}

void Joystick::pointerUp(const PointerEvent&) {
    if (pointerCount() == 0) release();
}

void Joystick::afterPointers(bool fingerOn) {
    if (fingerOn) return;
    Input* in = Input::of(engine());
    if (!in) return;
    Vec2 a{0, 0};
    if (!axisX.empty() && in->hasAxis(axisX)) a.x = in->axis(axisX);
    if (!axisY.empty() && in->hasAxis(axisY)) a.y = in->axis(axisY);
    if (a != Vec2(0)) {
        fromAxes_ = true;
        centre_ = centreOf(screenRect());
        deflect(a);
    } else if (fromAxes_) {
        // fromAxes_ makes this happen once when the axes come to rest, so idle calls do not keep
        // writing zeros.
        release();
    }
}

void Joystick::onDisable() {
    if (value_ == Vec2(0)) return;
    value_ = {0, 0};
    fromAxes_ = false;
    xAxis.setQuietly(engine(), 0);
    yAxis.setQuietly(engine(), 0);
}

}  // namespace sl
