/*
 * Copies the rack's current gun into the caller's reference, then reads the shooting and
 * silentShots flags through it; findWeaponRack can supply that rack, or null when there is no
 * weapons root.
 */
#include "game/enemies/GunNoise.h"

#include "engine/core/object.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace sl {

GunNoise listenToGun(const Ref<PlayerWeapons>& rack, Ref<WeaponBehavior>& current) {
    if (PlayerWeapons* r = rack.get()) current = r->CurrentWeaponBehaviorComponent;
    const WeaponBehavior* gun = current.get();
    if (!gun) return {};
    return {gun->shooting, gun->silentShots};
}

Ref<PlayerWeapons> findWeaponRack(Object* weaponsRoot) {
    return weaponsRoot ? weaponsRoot->getComponentInChildren<PlayerWeapons>(true) : nullptr;
}

}  // namespace sl
