#include "engine/ui/layout.h"

#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace sl {

Rect RectLayout::resolve(const Rect& parent, float scale) const {
    const Vec2 origin{parent.x, parent.y};
    const Vec2 extent{parent.w, parent.h};
    const Vec2 a0 = origin + anchorMin * extent;
    const Vec2 a1 = origin + anchorMax * extent;
    Vec2 wh = (a1 - a0) + size * scale;
    wh = glm::max(wh, Vec2(0));
    // The pivot point sits at the span's pivot point moved by the offset; with pinned anchors
    // the span is a single point, which is the usual "anchor + offset" placement.
    const Vec2 pivotAt = a0 + (a1 - a0) * pivot + offset * scale;
    const Vec2 topLeft = pivotAt - wh * pivot;
    return {topLeft.x, topLeft.y, wh.x, wh.y};
}

float canvasScale(Vec2 screen, Vec2 reference, float matchWidthOrHeight) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float m = clamp01(matchWidthOrHeight);
    const float lw = std::log2(screen.x / reference.x);
    const float lh = std::log2(screen.y / reference.y);
    return std::exp2(lw + (lh - lw) * m);
}

float canvasExpandScale(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

SafeInsets defaultSafeInsets(Vec2 screen) {
    SafeInsets s;
    if (screen.x <= 0 || screen.y <= 0) return s;
    const float longSide = std::max(screen.x, screen.y), shortSide = std::min(screen.x, screen.y);
    if (longSide / shortSide <= 2.05f) return s;
    // A punch hole or notch with its margin: about a tenth of the short side.
    const float cut = std::round(0.09f * shortSide);
    if (screen.x > screen.y)
        s.left = s.right = cut;
    else
        s.top = s.bottom = cut;
    return s;
}

void UiRect::describe(Describe<UiRect>& d) {
    d.SL_FIELD(anchorMin).SL_FIELD(anchorMax).SL_FIELD(pivot).SL_FIELD(size).SL_FIELD(offset).SL_FIELD(safeArea);
}

void UiRect::awake() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addWidget(*this);
}

void UiRect::onDestroy() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeWidget(*this);
}

void UiRect::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    size = {0, 0};
    offset = {0, 0};
}

}  // namespace sl
