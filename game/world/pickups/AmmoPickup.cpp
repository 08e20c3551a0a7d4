/*
 * Adds spare rounds to one weapon of the player's rack. The weapon number is resolved to an object
 * once, in start, and both the use and the prompt work from that stored reference. A use with no
 * weapon component behind it ends without sound or removal.
 */
#include "game/world/pickups/AmmoPickup.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

#include <algorithm>

namespace sl {

void AmmoPickup::describe(Describe<AmmoPickup>& d) {
    d.SL_FIELD(weaponObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(weaponNumber)
        .SL_FIELD(removeOnUse)
        .SL_FIELD(pickupSound)
        .SL_FIELD(fullSound)
        .SL_FIELD(ammoToAdd);
    d.op("PickUpItem", &AmmoPickup::PickUpItem);
}

void AmmoPickup::start() {
    myTransform = &object();
    Object* root = weaponsRoot();
    Object* match = pickups::weaponNumbered(pickups::rackOf(root, true), weaponNumber);
    // Without a match the root stands in, and every use does nothing.
    weaponObj = match ? match : root;
}

void AmmoPickup::PickUpItem() {
    Object* weapon = weaponObj.get();
    WeaponBehavior* w = weapon ? weapon->getComponent<WeaponBehavior>() : nullptr;
    if (!w) return;
    if (w->ammo < w->maxAmmo) {
        // The sum is capped, and a partial fit still uses up the pickup: at 55 of 60 with 10 to
        // add, the weapon ends at 60 and 5 rounds are lost.
        w->ammo = std::min(w->ammo + ammoToAdd, w->maxAmmo);
        playAtPickup(pickupSound);
        if (removeOnUse) engine().destroy(&object());
    } else {
        playAtPickup(fullSound);
    }
}

std::string AmmoPickup::usePrompt() const {
    const Object* weapon = weaponObj.get();
    if (!weapon || !weapon->getComponent<WeaponBehavior>()) return "Pick up ammo";
    return "Pick up " + pickups::weaponLabel(weapon) + " ammo";
}

}  // namespace sl
