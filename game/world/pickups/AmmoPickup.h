// Spare ammunition for one weapon of the rack, refused when that weapon's spare is full.
#pragma once

#include "game/world/pickups/Pickup.h"

namespace sl {

class AmmoPickup final : public Pickup {
    SL_COMPONENT(AmmoPickup)
public:
    ObjectRef weaponObj;
    ObjectRef myTransform;
    int weaponNumber = 0;
    bool removeOnUse = true;
    AudioClipRef pickupSound, fullSound;
    int ammoToAdd = 1;

    static void describe(Describe<AmmoPickup>& d);
    void start() override;

    void PickUpItem();
    std::string usePrompt() const override;
};

}  // namespace sl
