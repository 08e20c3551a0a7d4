// A slow camera flight through a loop of spots, always looking at one point: the live scene
// behind the menus. Moves on real time, so a paused game (time scale 0) still drifts.
//
//   {"type": "CameraTour", "spots": [[-20, 6, -20], [20, 8, -15], [15, 5, 20]],
//    "target": [0, 1, 0], "secondsPerSpot": 12}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace sl {

class CameraTour : public Component {
    SL_COMPONENT(CameraTour)
public:
    std::vector<Vec3> spots;  // visited in order, then back to the first
    Vec3 target{0, 0, 0};     // where the camera looks
    float secondsPerSpot = 12;

    static void describe(Describe<CameraTour>& d);
    void start() override;
    void update() override;
    // The point of the loop at `t` seconds (smooth through every spot).
    Vec3 positionAt(double t) const;

private:
    double clock_ = 0;
};

}  // namespace sl
