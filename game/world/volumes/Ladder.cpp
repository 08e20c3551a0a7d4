/*
 * Holds the walker in its climbing state for as long as the player's collider stays in the
 * trigger, and clears it on exit. start() has to find the player through the camera first; without
 * a player both handlers do nothing.
 */
#include "game/world/volumes/Ladder.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/world/volumes/volume_common.h"

#include <cmath>

namespace sl {

void Ladder::describe(Describe<Ladder>& d) {
    d.SL_FIELD(playerObj).SL_FIELD(playClimbingAudio).SL_FIELD(InputComponent);
    d.contentRule(&Ladder::contentRules);
}

void Ladder::contentRules(std::vector<std::string>& problems) const { requireTrigger(*this, problems); }

void Ladder::start() {
    playerObj = findPlayerObject(*this);
    if (Object* p = playerObj.get()) InputComponent = p->getComponent<InputControl>();
}

FPSRigidBodyWalker* Ladder::walker() const {
    Object* p = playerObj.get();
    return p ? p->getComponent<FPSRigidBodyWalker>() : nullptr;
}

void Ladder::onTriggerStay(Collider& other) {
    if (!isPlayerCollider(other)) return;
    FPSRigidBodyWalker* w = walker();
    if (!w) return;
    w->climbing = true;
    // Only switched on here; the exit clears it, so a silent ladder does not mute the next one.
    if (!playClimbingAudio) w->noClimbingSfx = true;
    // A crouch request at rest on the rungs is dropped, so the player does not fold up mid-climb.
    InputControl* in = InputComponent.get();
    if (std::fabs(w->inputY) < 0.1f && in && in->crouchHold) w->crouchState = false;
}

// Resets the climbing flags the stay handler set. The landing time is stamped 0.25 s ahead:
// leaving at 12.0 s stores 12.25.
void Ladder::onTriggerExit(Collider& other) {
    if (!isPlayerCollider(other)) return;
    FPSRigidBodyWalker* w = walker();
    if (!w) return;
    w->climbing = false;
    w->jumpBtn = false;
    // No jump for the anti-bunny-hop time after stepping off.
    w->landStartTime = gameNow(*this) + 0.25f;
    w->noClimbingSfx = false;
}

}  // namespace sl
