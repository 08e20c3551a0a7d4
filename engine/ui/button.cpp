#include "engine/ui/button.h"

namespace sl {

void invokeAll(const std::vector<Binding>& list) {
    // By index: a handler may add to the list it is called from (a button rebinding itself).
    for (size_t i = 0; i < list.size(); ++i) list[i].invoke();
}

void Button::describe(Describe<Button>& d) {
    d.base<PointerTarget>();
    d.SL_FIELD(onPointerDown).SL_FIELD(onPointerUp).SL_FIELD(onClick).SL_FIELD(pressedTint);
    d.op("click", &Button::click);
}

void HoldButton::describe(Describe<HoldButton>& d) {
    using Bindings = std::vector<Binding> HoldButton::*;
    d.base<PointerTarget>();
    d.field("onPointerDown", static_cast<Bindings>(&Button::onPointerDown))
        .field("onPointerUp", static_cast<Bindings>(&Button::onPointerUp))
        .field("pressedTint", static_cast<Color HoldButton::*>(&Button::pressedTint));
}

void Button::click() { invokeAll(onClick); }

void Button::pointerDown(const PointerEvent&) {
    // A second finger on a held button is not a second press.
    if (pointerCount() == 1 && !keyPressed_) invokeAll(onPointerDown);
}

void Button::pointerUp(const PointerEvent& e) {
    if (pointerCount() > 0 || keyPressed_) return;
    invokeAll(onPointerUp);
    if (e.inside && clicks()) click();
}

void Button::keyDown() {
    if (keyPressed_) return;
    keyPressed_ = true;
    if (pointerCount() == 0) invokeAll(onPointerDown);
}

void Button::keyUp() {
    if (!keyPressed_) return;
    keyPressed_ = false;
    if (pointerCount() > 0) return;
    invokeAll(onPointerUp);
    if (clicks()) click();
}

}  // namespace sl
