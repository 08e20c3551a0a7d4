// What an enemy's ears read from the player's current gun: the one place that reaches into the
// weapon rack, so the hearing code depends on a typed answer rather than on the rack's layout.
#pragma once

#include "engine/core/ref.h"

namespace sl {

class PlayerWeapons;
class WeaponBehavior;

struct GunNoise {
    bool shooting = false;
    bool silentShots = false;
    bool heard() const { return shooting && !silentShots; }
};

// Refreshes `current` from the rack's current gun and reports what that gun is doing; silence
// when there is no rack or no gun.
GunNoise listenToGun(const Ref<PlayerWeapons>& rack, Ref<WeaponBehavior>& current);
// The rack among the children of the player's weapons root.
Ref<PlayerWeapons> findWeaponRack(Object* weaponsRoot);

}  // namespace sl
