/*
 * Heals the player by a fixed amount, or plays the refusal sound at full health. The player body
 * is found in start unless one is already set, but its player component is looked up afresh on
 * each use. When that is missing, the use only writes its debug line.
 */
#include "game/world/pickups/HealthPickup.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/player/FPSPlayer.h"

namespace sl {

void HealthPickup::describe(Describe<HealthPickup>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(healthToAdd)
        .SL_FIELD(removeOnUse)
        .SL_FIELD(pickupSound)
        .SL_FIELD(fullSound);
    d.op("PickUpItem", &HealthPickup::PickUpItem);
}

void HealthPickup::start() {
    myTransform = &object();
    if (!playerObj) playerObj = playerBody();
}

void HealthPickup::PickUpItem() {
    Object* player = playerObj.get();
    FPSPlayer* p = player ? player->getComponent<FPSPlayer>() : nullptr;
    log::debug(player ? "HealthPickup: player " + player->path() : std::string("HealthPickup: no player"));
    if (!p) return;
    if (p->hitPoints < p->maximumHitPoints) {
        // The amount is not cut to the missing health here, as food does it: at 90 of 100 the call
        // still passes the whole healthToAdd.
        p->HealPlayer(healthToAdd);
        playAtPickup(pickupSound);
        // A minimap marker on the kit leaves the map with it.
        if (removeOnUse) engine().destroy(&object());
    } else {
        playAtPickup(fullSound);
    }
}

std::string HealthPickup::usePrompt() const { return "Pick up first aid kit"; }

}  // namespace sl
