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
// Pixels per canvas unit that fit the whole reference rectangle on the screen: a 20:9 phone
// keeps the 16:9 layout's heights and a 4:3 tablet its widths, the spare room at the sides or
// above and below.
float canvasExpandScale(Vec2 screen, Vec2 reference);

// How far in from each edge a screen's controls keep clear of a camera cut-out (pixels).
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};
// The cut-out of a phone of this shape where the platform does not say: the long, notched shapes
// (longer than 2.05 : 1, every phone from 19.5:9 on) lose a strip at both short ends, since the
// phone may be held either way round; 16:9 phones and tablets lose nothing.
SafeInsets defaultSafeInsets(Vec2 screen);

// The layout of one interface object. Objects without one fill their parent's rectangle.
class UiRect final : public Component {
    SL_COMPONENT(UiRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset{0, 0};
    // Laid out inside the screen's safe area (clear of a camera cut-out) rather than the whole
    // of its parent: for controls and readouts pinned to the screen's edges, never backdrops.
    bool safeArea = false;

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
