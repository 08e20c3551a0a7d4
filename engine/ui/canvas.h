// The root of a screen-space interface: everything below it is laid out on the whole screen,
// scaled from a phone reference resolution, and drawn in hierarchy order. Canvases draw in
// ascending sortOrder (ties: the order they were switched on), so a popup canvas with a higher
// order covers the HUD and takes the fingers first. A canvas inside another one is part of it,
// unless it overrides the sorting: then it draws on its own in its sortOrder, and shows and
// hides with its parents (a sight drawn under the HUD that switches it on).
#pragma once

#include "engine/ui/widget.h"

namespace sl {

// A screen-space root scaled from its reference resolution.
class Canvas final : public UiElement {
    SL_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1920, 1080};  // landscape phone
    float matchWidthOrHeight = 0.5f;       // 0: scale with the width, 1: with the height
    // Instead of the blend: the whole reference rectangle fits on every screen shape (menus
    // laid out for 16:9 neither squeeze on a 20:9 phone nor spill off a 4:3 tablet).
    bool expand = false;
    int sortOrder = 0;
    bool overrideSorting = false;

    static void describe(Describe<Canvas>& d);
    void onEnable() override;
    void onDisable() override;

    // Pixels per canvas unit on a screen of `screen` pixels.
    float scaleFor(Vec2 screen) const;

private:
    friend class UiSystem;
    uint64_t enableOrder_ = 0;
};

}  // namespace sl
