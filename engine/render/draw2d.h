// A list of 2-D draws for one frame: screen-space rectangles (solid, textured) and glyph runs,
// in pixel coordinates with the origin at the top left. The interface and the overlay pass
// fill it; the renderer draws it over the 3-D scene in the order it was filled.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sl {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, pixels
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// A texture the renderer knows; 0 = none (solid colour).
using TextureId = uint32_t;

struct Draw2D {
    Rect rect;
    Color color;
    TextureId texture = 0;
    Vec2 uv0{0, 0}, uv1{1, 1};
    Rect clip{0, 0, 0, 0};  // w == 0: no clipping
};

class DrawList2D {
public:
    void rect(const Rect& r, Color c) { items_.push_back({r, c}); }
    void image(const Rect& r, TextureId t, Color tint = Color::white(), Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
        items_.push_back({r, tint, t, uv0, uv1});
    }
    void push(const Draw2D& d) { items_.push_back(d); }
    void clear() { items_.clear(); }
    const std::vector<Draw2D>& items() const { return items_; }

private:
    std::vector<Draw2D> items_;
};

}  // namespace sl
