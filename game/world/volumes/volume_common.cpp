/*
 * Lookups and checks the volumes share; the player is reached through the CameraKick component, so
 * without one findPlayerObject returns null.
 */
#include "game/world/volumes/volume_common.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/player/CameraKick.h"

namespace sl {

CameraKick* findCameraKick(const Component& self) { return self.engine().findOfType<CameraKick>(); }

Object* findPlayerObject(const Component& self) {
    CameraKick* kick = findCameraKick(self);
    return kick ? kick->playerObj.get() : nullptr;
}

// Reads the tag of the collider's own object, not of a parent.
bool isPlayerCollider(const Collider& c) { return c.object().compareTag("Player"); }

float gameNow(const Component& self) { return static_cast<float>(self.engine().time().time); }

// A disabled trigger passes too, so a volume that starts switched off is accepted.
void requireTrigger(const Component& self, std::vector<std::string>& problems) {
    for (Collider* c : self.object().getComponents<Collider>())
        if (c->isTrigger) return;
    problems.push_back("the object has no collider marked as a trigger, so nothing can enter the volume");
}

}  // namespace sl
