/*
 * Keeps a scroll position between 0 and 1 on each axis, turns finger drags into changes of it, and
 * announces each change to code listeners first and scene bindings second.
 */
#include "engine/ui/scroll_view.h"

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace sl {

void ScrollView::describe(Describe<ScrollView>& d) {
    d.base<PointerTarget>();
    d.SL_FIELD(content).SL_FIELD(horizontal).SL_FIELD(vertical).SL_FIELD(normalizedPosition).SL_FIELD(onValueChanged);
}

Object* ScrollView::contentObject() const {
    if (Object* c = content.get()) return c;
    return object().child(0);
}

void ScrollView::setNormalizedPosition(Vec2 p) {
    p = glm::clamp(p, Vec2(0), Vec2(1));
    // Compared after clamping, so dragging on past an end notifies nobody.
    if (p == normalizedPosition) return;
    normalizedPosition = p;
    notify();
}

void ScrollView::addListener(Component& owner, std::function<void(Vec2)> fn) {
    listeners_.push_back({owner.handle(), std::move(fn)});
}

void ScrollView::removeListeners(const Component& owner) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.owner == owner.handle(); });
}

void ScrollView::notify() {
    std::erase_if(listeners_, [](const Listener& l) { return handles::get(l.owner) == nullptr; });
    // By index and on a copy of the count: a listener may subscribe another one.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
        if (!handles::get(listeners_[i].owner)) continue;
        // Copied because a callback that adds or removes listeners can move or destroy the stored
        // function while it runs.
        auto fn = listeners_[i].fn;
        fn(normalizedPosition);
    }
    invokeAll(onValueChanged);
}

void ScrollView::pointerMove(const PointerEvent& e) {
    Vec2 p = normalizedPosition;
    // Dragging the content up shows what is below it: the vertical position falls towards 0.
    if (horizontal && scrollable_.x > 0) p.x -= e.delta.x / scrollable_.x;
    // With 400 pixels to scroll, moving the finger up 100 lowers y by 0.25. An axis with nothing
    // to scroll is skipped, which also avoids dividing by zero.
    if (vertical && scrollable_.y > 0) p.y += e.delta.y / scrollable_.y;
    setNormalizedPosition(p);
}

}  // namespace sl
