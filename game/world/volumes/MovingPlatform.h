// Scenery that slides back and forth on a diagonal of the ground plane between two marks; on
// the carrier layer it takes a player standing on it along.
#pragma once

#include "engine/core/component.h"

namespace sl {

class MovingPlatform final : public Component {
    SL_COMPONENT(MovingPlatform)
public:
    ObjectRef pointB;        // far end: turns back once its z passes this node's z
    ObjectRef pointA;        // near end: turns forward once its z falls below this node's z
    float speed = 1.0f;      // distance per frame at 60 frames per second
    float direction = 1.0f;  // +1 or -1

    static void describe(Describe<MovingPlatform>& d);
    void update() override;
    void contentRules(std::vector<std::string>& problems) const;

private:
    bool warned_ = false;
};

}  // namespace sl
