// Rect layout for interface objects: where a widget sits inside its parent's rectangle, from
// anchors, pivot, size and offset, and how a canvas scales from its reference resolution.
//
// Conventions (screen pixels, origin top left, y grows downwards, like the 2-D draw list):
//   anchorMin / anchorMax  fractions of the parent rect, (0, 0) top left, (1, 1) bottom right.
//                          Equal anchors pin a point; different anchors stretch between them.
//   size                   added to the anchored span, in canvas (reference) units: with pinned
//                          anchors it is the widget's size, with stretched ones a grow/shrink.
//   pivot                  the point of the widget (0..1 of its own size) that `offset` places.
//   offset                 from the anchor point (pinned) or the span's pivot point, canvas units.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw2d.h"

namespace sl {

// The pure arithmetic, used by the layout pass and the tests.
struct RectLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset{0, 0};

    // The widget's rectangle in pixels inside `parent` (pixels), with canvas units scaled by `scale`.
    Rect resolve(const Rect& parent, float scale) const;
};

// Pixels per canvas unit for a screen of `screen` pixels laid out for `reference`: a logarithmic
// blend between matching the width (match 0) and the height (match 1), so a wider phone keeps
// the same vertical layout when matching height and nothing grows disproportionately in between.
float canvasScale(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

// The layout of one interface object. Objects without one fill their parent's rectangle.
class UiRect final : public Component {
    SL_COMPONENT(UiRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset{0, 0};

    static void describe(Describe<UiRect>& d);
    void awake() override;
    void onDestroy() override;

    RectLayout layout() const { return {anchorMin, anchorMax, pivot, size, offset}; }
    // Fills the parent: anchors at the corners, no size change, no offset.
    void stretch();

    // Where the last layout pass put it, in screen pixels; empty before the first pass.
    const Rect& screenRect() const { return screenRect_; }

private:
    friend class UiSystem;
    Rect screenRect_;
};

}  // namespace sl
