// Food and drink: less hunger (or thirst) and a little health, refused when the player is not
// hungry (thirsty) or the need is switched off.
#pragma once

#include "game/world/pickups/Pickup.h"

namespace sl {

class FPSPlayer;

class FoodPickup final : public Pickup {
    SL_COMPONENT(FoodPickup)
public:
    ObjectRef playerObj;
    ObjectRef myTransform;
    bool removeOnUse = true;
    AudioClipRef pickupSound, fullSound;
    int hungerToRemove = 15;
    int healthToRestore = 5;
    Ref<FPSPlayer> FPSPlayerComponent;

    static void describe(Describe<FoodPickup>& d);
    void start() override;

    void PickUpItem();
    std::string usePrompt() const override;
};

class DrinkPickup final : public Pickup {
    SL_COMPONENT(DrinkPickup)
public:
    ObjectRef playerObj;
    ObjectRef myTransform;
    bool removeOnUse = true;
    AudioClipRef pickupSound, fullSound;
    int thirstToRemove = 15;
    int healthToRestore = 5;
    Ref<FPSPlayer> FPSPlayerComponent;

    static void describe(Describe<DrinkPickup>& d);
    void start() override;

    void PickUpItem();
    std::string usePrompt() const override;
};

}  // namespace sl
