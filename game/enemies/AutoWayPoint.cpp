/*
 * Builds the straight-line links between waypoints and finds the nearest linked point. Enabling a
 * point marks the shared list stale; the next start() rebuilds the list and relinks its points,
 * and later starts find the flag cleared. FindClosest reads the links stored on its own point, so
 * a waypoint that appears afterwards stays unknown to it until another rebuild.
 */
#include "game/enemies/AutoWayPoint.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

namespace sl {

std::vector<Ref<AutoWayPoint>> AutoWayPoint::waypointsObj;

namespace {
// Set when a waypoint joins the scene. The waypoints of a level start together and one rebuild
// connects them all, so the later ones need not repeat it: N x N capsule tests instead of N^3.
bool g_listStale = true;
constexpr float kClosestLimit = 75.0f;
}  // namespace

void AutoWayPoint::describe(Describe<AutoWayPoint>& d) {
    d.SL_FIELD(connected).SL_FIELD(waypointGroup).SL_FIELD(waypointNumber).SL_FIELD(capsuleMask);
    d.op("UpdateWaypoints", &AutoWayPoint::UpdateWaypoints);
}

void AutoWayPoint::onEnable() { g_listStale = true; }

void AutoWayPoint::start() {
    if (g_listStale) RebuildWaypointList(engine());
}

void AutoWayPoint::RebuildWaypointList(Engine& engine) {
    g_listStale = false;
    waypointsObj.clear();
    for (AutoWayPoint* w : engine.findAllOfType<AutoWayPoint>()) waypointsObj.push_back(w);
    // Positions changed since the last physics update must reach the world first, or the capsule
    // tests below would run against old collider places.
    if (PhysicsWorld* world = PhysicsWorld::of(engine)) world->syncTransforms();
    for (auto it = waypointsObj.rbegin(); it != waypointsObj.rend(); ++it)
        if (AutoWayPoint* w = it->get()) w->RecalculateConnectedWaypoints();
}

void AutoWayPoint::RecalculateConnectedWaypoints() {
    connected.clear();
    PhysicsWorld* world = PhysicsWorld::of(engine());
    const Vec3 a = object().position();
    for (auto it = waypointsObj.rbegin(); it != waypointsObj.rend(); ++it) {
        AutoWayPoint* b = it->get();
        if (!b || b->waypointGroup != waypointGroup) continue;
        // Without a physics world nothing can block the view, so the whole group gets linked.
        const bool clear = !world || !world->checkCapsule(a, b->object().position(), kLineOfSightCapsuleRadius,
                                                          static_cast<LayerMask>(capsuleMask), QueryTriggers::Ignore);
        if (clear) connected.push_back(b);
    }
}

AutoWayPoint* AutoWayPoint::FindClosest(Vec3 pos, int waypointsToFollow) const {
    AutoWayPoint* best = nullptr;
    // Starting at the limit makes it an exclusive bound: with points at 75 and 80 units the result
    // is null, with one at 74 it is that one.
    float bestDist = kClosestLimit;
    for (auto it = connected.rbegin(); it != connected.rend(); ++it) {
        AutoWayPoint* w = it->get();
        if (!w || w->waypointGroup != waypointsToFollow) continue;
        const float d = distance(w->object().position(), pos);
        if (d < bestDist) {
            bestDist = d;
            best = w;
        }
    }
    return best;
}

}  // namespace sl
