// A star drawn from solid colour: the award stars of the result screens, with no texture to
// load. The shape fills the widget's rect (a regular star with `points` tips, its inner corners
// at `innerRatio` of the outer radius), point up, drawn as one span per scanline row.
//
//   {"type": "StarShape", "color": [0.95, 0.72, 0.22, 1], "points": 5}
#pragma once

#include "engine/ui/widget.h"

#include <vector>

namespace sl {

class StarShape final : public Graphic {
    SL_COMPONENT(StarShape)
public:
    int points = 5;
    float innerRatio = 0.45f;

    static void describe(Describe<StarShape>& d);
    void draw(UiDrawContext& ctx) override;

    // The outline, clockwise from the top tip, in the unit square (y down, centred on 0.5).
    static void outline(int points, float innerRatio, std::vector<Vec2>& out);

private:
    std::vector<Vec2> outline_;
    std::vector<float> crossings_;
    int builtFor_ = 0;
    float builtRatio_ = 0;
};

}  // namespace sl
