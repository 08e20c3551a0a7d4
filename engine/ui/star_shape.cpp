/*
 * Fills a star with horizontal strips: the outline is worked out in a unit square, kept until its
 * shape settings change, and scaled to the widget's rect while drawing.
 */
#include "engine/ui/star_shape.h"

#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace sl {

void StarShape::describe(Describe<StarShape>& d) {
    d.base<Graphic>();
    d.SL_FIELD(points).SL_FIELD(innerRatio);
}

void StarShape::outline(int points, float innerRatio, std::vector<Vec2>& out) {
    out.clear();
    // Fewer than three points are raised to three.
    const int n = std::max(3, points);
    const float pi = 3.14159265f;
    for (int i = 0; i < n * 2; ++i) {
        // Starts at the top and alternates outer and inner corners: five points give ten corners,
        // 36 degrees apart.
        const float a = -pi * 0.5f + pi * float(i) / float(n);
        const float rad = (i % 2 == 0 ? 0.5f : 0.5f * innerRatio);
        out.push_back({0.5f + rad * std::cos(a), 0.5f + rad * std::sin(a)});
    }
}

void StarShape::draw(UiDrawContext& ctx) {
    const Color c = tinted(color, ctx.tint);
    const Rect r = screenRect();
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    if (builtFor_ != points || builtRatio_ != innerRatio || outline_.empty()) {
        outline(points, innerRatio, outline_);
        builtFor_ = points;
        builtRatio_ = innerRatio;
    }
    // One row per screen pixel pair keeps the edge smooth enough at phone sizes.
    const int rows = std::clamp(static_cast<int>(r.h / 2), 8, 256);
    for (int row = 0; row < rows; ++row) {
        const float y = (float(row) + 0.5f) / float(rows);
        crossings_.clear();
        for (size_t i = 0, j = outline_.size() - 1; i < outline_.size(); j = i++) {
            const Vec2 a = outline_[i], b = outline_[j];
            // True only when the edge's ends lie on different sides of the row, so the divisor is
            // never zero and the crossings come in pairs.
            if ((a.y > y) != (b.y > y)) crossings_.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings_.begin(), crossings_.end());
        for (size_t k = 0; k + 1 < crossings_.size(); k += 2) {
            // The extra half pixel of height overlaps the next strip, so rounding leaves no gaps.
            const Rect span{r.x + crossings_[k] * r.w, r.y + float(row) * r.h / float(rows),
                            (crossings_[k + 1] - crossings_[k]) * r.w, r.h / float(rows) + 0.5f};
            appendFilled(ctx.list, span, 0, c, FillMethod::None, 0, 1, ctx.clip);
        }
    }
}

}  // namespace sl
