// A weapon lying in the world (or standing in a rack that keeps it): gives the weapon, making
// room in a full rack, or a magazine of spare ammunition when the weapon is already carried.
#pragma once

#include "game/world/pickups/Pickup.h"

namespace sl {

class WeaponPickup final : public Pickup {
    SL_COMPONENT(WeaponPickup)
public:
    ObjectRef weaponObj;
    ObjectRef myTransform;
    int weaponNumber = 0;
    int weaponToDrop = 0;
    bool removeOnUse = true;
    AudioClipRef pickupSound, fullSound;

    static void describe(Describe<WeaponPickup>& d);
    void start() override;

    void PickUpItem();
    void RemovePickup();
    std::string usePrompt() const override;
};

}  // namespace sl
