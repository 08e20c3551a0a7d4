// Hit points for the player, refused at full health.
#pragma once

#include "game/world/pickups/Pickup.h"

namespace sl {

class HealthPickup final : public Pickup {
    SL_COMPONENT(HealthPickup)
public:
    ObjectRef playerObj;
    ObjectRef myTransform;
    float healthToAdd = 25.0f;
    bool removeOnUse = true;
    AudioClipRef pickupSound, fullSound;

    static void describe(Describe<HealthPickup>& d);
    void start() override;

    void PickUpItem();
    std::string usePrompt() const override;
};

}  // namespace sl
