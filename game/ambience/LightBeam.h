// The soft cone of light under a lamp: a see-through, unlit cone from the lamp head down to the
// ground, narrow at the lamp and wide at its foot, that dims with the lamp's own light. Put it
// on a child of the lamp head (the cone hangs below its object).
//
//   {"type": "LightBeam", "length": 5.7, "topRadius": 0.25, "bottomRadius": 2.5,
//    "color": [1, 0.82, 0.55, 0.16]}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sl {

class Light;
class MeshRenderer;

class LightBeam final : public Component {
    SL_COMPONENT(LightBeam)
public:
    float length = 5;        // from the lamp down to the beam's foot
    float topRadius = 0.2f;  // at the lamp
    float bottomRadius = 2;  // at the foot
    Color color{1, 0.85f, 0.6f, 0.15f};

    // The cone that draws it: a full cone (tip up) whose slice from the lamp down has the two radii.
    struct Shape {
        float radius = 0;   // of the cone's base, at the foot
        float height = 0;   // tip to base
        float centerY = 0;  // of the cone, below (negative) or above the lamp
    };
    static Shape shapeFor(float length, float topRadius, float bottomRadius);
    // The beam's radius `depth` below the lamp (0 above it or past its foot).
    static float radiusAt(const Shape& s, float depth);

    static void describe(Describe<LightBeam>& d);
    void start() override;
    void update() override;

private:
    Ref<MeshRenderer> mesh_;
    Ref<Light> lamp_;
    float lampIntensity_ = 0;
};

}  // namespace sl
