// Moves a water surface's pattern along: the surface slides by its speed and jumps back by one
// repeat of its texture, so the ripples drift forever while the surface never leaves its place
// by more than one repeat. Make the surface that much larger than the basin it fills.
//
//   {"type": "ScrollingWater", "speed": [0.05, 0.02]}   (metres a second along x and z)
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class ScrollingWater final : public Component {
    SL_COMPONENT(ScrollingWater)
public:
    Vec2 speed{0.05f, 0.02f};
    Vec2 period{0, 0};  // one texture repeat in metres; 0: from the plane's size and tiling

    // The offset from the surface's place after `seconds`: each axis within [0, period).
    static Vec2 offsetAt(double seconds, Vec2 speed, Vec2 period);

    static void describe(Describe<ScrollingWater>& d);
    void start() override;
    void update() override;

private:
    Vec3 origin_{0};
    double clock_ = 0;
};

}  // namespace sl
