// A panel of a light wall (runway lights, a hangar's signal strip): its colour pulses between
// two colours, and panels with rising phases make a band of light run along the wall.
//
//   {"type": "LightWall", "dim": [0.2, 0.05, 0.02, 1], "bright": [1, 0.5, 0.1, 1],
//    "cyclesPerSecond": 0.5, "phase": 0.25}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sl {

class MeshRenderer;

class LightWall final : public Component {
    SL_COMPONENT(LightWall)
public:
    Color dim{0.15f, 0.15f, 0.15f, 1};
    Color bright{1, 1, 1, 1};
    float cyclesPerSecond = 0.5f;
    float phase = 0;      // 0..1 of a cycle: where in the run this panel sits
    float sharpness = 1;  // 1 a soft pulse; higher a short flash

    // 0 (dim) .. 1 (bright) at `seconds`.
    static float brightnessAt(double seconds, float cyclesPerSecond, float phase, float sharpness);

    static void describe(Describe<LightWall>& d);
    void start() override;
    void update() override;

private:
    void apply();
    Ref<MeshRenderer> mesh_;
    double clock_ = 0;
};

}  // namespace sl
