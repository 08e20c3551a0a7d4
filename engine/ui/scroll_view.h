// A scrolling viewport: a finger drags the content object (its first child unless `content`
// names one) inside the view's rect, which clips it. The position is normalised per axis:
// x 0 = left edge shown, 1 = right edge; y 1 = top shown, 0 = bottom shown.
//
// Value changes reach listeners two ways: `onValueChanged` bindings in scene data (operations
// without arguments, told that the value moved) and listeners added from code, which receive
// the new position.
#pragma once

#include "engine/core/binding.h"
#include "engine/ui/widget.h"

#include <functional>
#include <vector>

namespace sl {

// A dragged, clipped viewport over one content object.
class ScrollView final : public PointerTarget {
    SL_COMPONENT(ScrollView)
public:
    ObjectRef content;
    bool horizontal = false;
    bool vertical = true;
    Vec2 normalizedPosition{0, 1};
    std::vector<Binding> onValueChanged;

    static void describe(Describe<ScrollView>& d);

    // Moves the content; listeners hear about it only when the value actually changes.
    void setNormalizedPosition(Vec2 p);
    // Adds one more listener each call (the same owner may listen twice); it lives as long as
    // `owner` does.
    void addListener(Component& owner, std::function<void(Vec2)> fn);
    void removeListeners(const Component& owner);
    size_t listenerCount() const { return listeners_.size(); }

    // The object scrolled: `content`, else the first child.
    Object* contentObject() const;

    void pointerMove(const PointerEvent& e) override;

private:
    friend class UiSystem;
    struct Listener {
        Handle owner;
        std::function<void(Vec2)> fn;
    };
    void notify();
    std::vector<Listener> listeners_;
    Vec2 scrollable_{0};  // content size minus view size, pixels, from the last layout
};

}  // namespace sl
