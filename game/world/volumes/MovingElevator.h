// Scenery that runs up and down between its start height (the top) and a mark below; on the
// carrier layer it takes a player standing on it along.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class MovingElevator final : public Component {
    SL_COMPONENT(MovingElevator)
public:
    ObjectRef pointB;        // the bottom: turns upward once below this node's height
    Vec3 pointA{0};          // the top, taken from the own position on the first run
    float speed = 1.0f;      // distance per frame at 60 frames per second
    float direction = 1.0f;  // +1 (up) or -1 (down)

    static void describe(Describe<MovingElevator>& d);
    void update() override;
    void contentRules(std::vector<std::string>& problems) const;

private:
    bool firstRun_ = true;
    bool warned_ = false;
};

}  // namespace sl
