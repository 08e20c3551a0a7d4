// One point of a patrol route. When the scene starts the points connect themselves to every
// point of the same group they can reach in a straight line (themselves included), so a route of
// N mutually visible points numbered 1 ... N gives each point N connections.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace sl {

class AutoWayPoint final : public Component {
    SL_COMPONENT(AutoWayPoint)
public:
    std::vector<Ref<AutoWayPoint>> connected;
    int waypointGroup = 0;
    int waypointNumber = 0;
    int capsuleMask = 10;  // layers 1 and 3

    // Every waypoint of the scene, as of the last rebuild.
    static std::vector<Ref<AutoWayPoint>> waypointsObj;
    static constexpr float kLineOfSightCapsuleRadius = 0.25f;

    static void describe(Describe<AutoWayPoint>& d);
    void onEnable() override;
    void start() override;

    // Collects the scene's waypoints and reconnects each of them, last to first.
    static void RebuildWaypointList(Engine& engine);
    void UpdateWaypoints() { RebuildWaypointList(engine()); }
    void RecalculateConnectedWaypoints();
    // The connected waypoint of `waypointsToFollow` nearest to `pos` (within 75 units), if any.
    AutoWayPoint* FindClosest(Vec3 pos, int waypointsToFollow) const;
};

}  // namespace sl
