/*
 * Deals one lethal hit to the first player that enters the trigger, plays a sound there and
 * ignores later entries.
 */
#include "game/world/volumes/ElevatorCrushCollider.h"

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/player/FPSPlayer.h"
#include "game/world/volumes/volume_common.h"

namespace sl {

void ElevatorCrushCollider::describe(Describe<ElevatorCrushCollider>& d) {
    d.SL_FIELD(squishSnd).SL_FIELD(fxPlayed);
    d.contentRule(&ElevatorCrushCollider::contentRules);
}

void ElevatorCrushCollider::contentRules(std::vector<std::string>& problems) const { requireTrigger(*this, problems); }

void ElevatorCrushCollider::onTriggerEnter(Collider& other) {
    if (fxPlayed || !isPlayerCollider(other)) return;
    FPSPlayer* p = other.object().getComponent<FPSPlayer>();
    if (!p) return;
    // One point above the maximum exceeds even full health: with a maximum of 100 the damage is
    // 101.
    p->ApplyDamage(p->maximumHitPoints + 1.0f);
    if (squishSnd) playClipAt(squishSnd, other.object().position(), 0.75f);
    // Set only after the hit, so a tagged object without FPSPlayer does not spend it.
    fxPlayed = true;
}

}  // namespace sl
