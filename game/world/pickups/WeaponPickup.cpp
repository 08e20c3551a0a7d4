/*
 * Gives the player a weapon, or ammunition for one already carried. The pickup is tied to a rack
 * weapon by number in start; a use then either tops up its ammunition or, if need be, frees a
 * place in the rack, marks the weapon as carried, selects it and has the total recounted. The
 * haveWeapon and dropWillDupe flags on the rack's weapons carry the state from one pickup to the
 * next.
 */
#include "game/world/pickups/WeaponPickup.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

#include <algorithm>

namespace sl {

void WeaponPickup::describe(Describe<WeaponPickup>& d) {
    d.SL_FIELD(weaponObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(weaponNumber)
        .SL_FIELD(weaponToDrop)
        .SL_FIELD(removeOnUse)
        .SL_FIELD(pickupSound)
        .SL_FIELD(fullSound);
    d.op("PickUpItem", &WeaponPickup::PickUpItem);
    d.op("RemovePickup", &WeaponPickup::RemovePickup);
}

void WeaponPickup::start() {
    myTransform = &object();
    weaponObj = pickups::weaponNumbered(pickups::rackOf(weaponsRoot(), false), weaponNumber);
    if (!weaponObj)
        log::warnf("WeaponPickup on '{}': the rack has no weapon numbered {}", object().path(), weaponNumber);
}

void WeaponPickup::PickUpItem() {
    PlayerWeapons* rack = pickups::rackOf(weaponsRoot(), false);
    Object* weapon = weaponObj.get();
    WeaponBehavior* w = weapon ? weapon->getComponent<WeaponBehavior>() : nullptr;
    if (!rack || !w) return;

    if (w->haveWeapon) {
        // A pickup that stays in the world gives no ammunition, since it could be used without
        // end. A weapon with a nonzero meleeSwingDelay is refused too.
        if (w->ammo < w->maxAmmo && removeOnUse && w->meleeSwingDelay == 0) {
            w->ammo = std::min(w->ammo + w->bulletsPerClip, w->maxAmmo);
            RemovePickup();
        } else {
            playAtPickup(fullSound);
        }
        return;
    }

    WeaponBehavior* current = rack->CurrentWeaponBehaviorComponent.get();
    // Room is made only when the rack is exactly at its limit and the new weapon counts towards
    // the total; otherwise nothing is given up.
    if (rack->totalWeapons == rack->maxWeapons && w->addsToTotalWeaps && current) {
        if (current->droppable) {
            // DropWeapon is called only if neither weapon is marked dropWillDupe and this pickup
            // goes away. In the other cases the current weapon just loses its carried flag.
            if (removeOnUse && !w->dropWillDupe && !current->dropWillDupe) {
                rack->DropWeapon(rack->currentWeapon);
            } else {
                current->haveWeapon = false;
                current->dropWillDupe = false;
            }
        } else {
            auto qualifies = [rack](int i) {
                WeaponBehavior* s = rack->weaponAt(i);
                return s && s->haveWeapon && s->droppable;
            };
            bool found = false;
            // The search runs from the current slot to the last, then again from slot 0: with slot
            // 3 current and 5 the last, it tries 3, 4, 5, then 0, 1, 2. The first carried,
            // droppable weapon wins.
            for (int i = rack->currentWeapon; i <= rack->lastSlot() && !found; ++i)
                if (qualifies(i)) {
                    weaponToDrop = i;
                    found = true;
                }
            for (int i = 0; i <= rack->lastSlot() && !found; ++i)
                if (qualifies(i)) {
                    weaponToDrop = i;
                    found = true;
                }
            if (removeOnUse && !w->dropWillDupe) {
                rack->DropWeapon(weaponToDrop);
            } else if (WeaponBehavior* out = rack->weaponAt(weaponToDrop)) {
                out->haveWeapon = false;
                out->dropWillDupe = false;
            }
        }
    }

    w->haveWeapon = true;
    // A weapon from a pickup that stays is marked, so that a later swap with it in hand clears its
    // flag instead of dropping it.
    w->dropWillDupe = !removeOnUse;
    rack->startRoutine(rack->SelectWeapon(w->weaponNumber));
    rack->UpdateTotalWeapons();
    RemovePickup();
}

void WeaponPickup::RemovePickup() {
    playAtPickup(pickupSound);
    if (removeOnUse) engine().destroy(&object());
}

std::string WeaponPickup::usePrompt() const {
    const Object* weapon = weaponObj.get();
    const WeaponBehavior* w = weapon ? weapon->getComponent<WeaponBehavior>() : nullptr;
    if (w && w->haveWeapon && w->meleeSwingDelay == 0) return "Pick up " + pickups::weaponLabel(weapon) + " ammo";
    return "Pick up " + pickups::weaponLabel(weapon);
}

}  // namespace sl
