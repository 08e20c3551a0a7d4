// One point of a patrol route. At scene start the points connect themselves to every point of
// the same group they can see in a straight line, so a route is a chain numbered 1 ... N.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

#include <vector>

namespace sl {

class AutoWayPoint final : public Component {
    SL_COMPONENT(AutoWayPoint)
public:
    std::vector<Ref<AutoWayPoint>> connected;
    int waypointGroup = 0;
    int waypointNumber = 0;
    int capsuleMask = 10;  // layers 1 and 3

    static void describe(Describe<AutoWayPoint>& d);
};

}  // namespace sl
