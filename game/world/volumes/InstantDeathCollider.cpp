#include "game/world/volumes/InstantDeathCollider.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/player/FPSPlayer.h"
#include "game/world/volumes/volume_common.h"

namespace sl {

void InstantDeathCollider::describe(Describe<InstantDeathCollider>& d) {
    d.contentRule(&InstantDeathCollider::contentRules);
}

void InstantDeathCollider::contentRules(std::vector<std::string>& problems) const { requireTrigger(*this, problems); }

void InstantDeathCollider::onTriggerEnter(Collider& other) {
    Object& o = other.object();
    if (isPlayerCollider(other)) {
        // A "Player" object without the player's state is left alone.
        if (FPSPlayer* p = o.getComponent<FPSPlayer>()) p->ApplyDamage(p->maximumHitPoints + 1.0f);
        return;
    }
    // Enemies, props and thrown things that fall in vanish. The collider may sit below the
    // thing's body; what goes is the object carrying the collider.
    engine().destroy(&o);
}

}  // namespace sl
