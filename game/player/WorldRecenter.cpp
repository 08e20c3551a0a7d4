#include "game/player/WorldRecenter.h"

#include "engine/core/engine.h"

#include <cmath>

namespace sl {

void WorldRecenter::describe(Describe<WorldRecenter>& d) {
    d.SL_FIELD(objects)
        .SL_FIELD(threshold)
        .SL_FIELD(refreshTerrain)
        .SL_FIELD(worldRecenterTime)
        .SL_FIELD(removePrefabRoot);
}

void WorldRecenter::start() {
    Object* parent = object().parent();
    if (!removePrefabRoot || !parent) return;
    // The rig's own root only groups it in the template; the player has to be top-level so the
    // re-centring moves it like every other top-level object.
    std::vector<Object*> kids = parent->children();
    for (Object* c : kids) c->setParent(nullptr, true);
    engine().destroy(parent);
}

void WorldRecenter::lateUpdate() {
    const Vec3 p = object().position();
    if (std::sqrt(p.x * p.x + p.z * p.z) <= threshold || engine().time().timeScale <= 0) return;
    worldRecenterTime = static_cast<float>(engine().time().time);
    objects.clear();
    for (Object* r : engine().allRoots()) objects.push_back(r);
    // Bodies, triggers and terrain follow through the physics system's world-shift hook, in
    // this same frame.
    engine().shiftWorld({-p.x, 0, -p.z}, kFixedLayer);
    ++recentres_;
}

}  // namespace sl
