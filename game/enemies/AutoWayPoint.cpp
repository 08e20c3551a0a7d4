#include "game/enemies/AutoWayPoint.h"

namespace sl {

void AutoWayPoint::describe(Describe<AutoWayPoint>& d) {
    d.SL_FIELD(connected).SL_FIELD(waypointGroup).SL_FIELD(waypointNumber).SL_FIELD(capsuleMask);
}

}  // namespace sl
