// A polyline drawn as a camera-facing ribbon of a fixed width (tracers, beams), unlit, blended.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace sl {

class LineRenderer : public Component {
    SL_COMPONENT(LineRenderer)
public:
    std::vector<Vec3> points;
    Color color = Color::white();
    float width = 0.05f;
    bool useWorldSpace = true;  // false: points are in the object's local space

    static void describe(Describe<LineRenderer>& d);
    void onEnable() override;
    void onDisable() override;
};

}  // namespace sl
