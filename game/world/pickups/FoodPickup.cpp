/*
 * Two pickups, food and drink, that lower one of the player's needs and heal a little. Each looks
 * up the player in start and, on use, hands its own need, switch and update call to the shared
 * ease. The answer decides between the pickup sound with optional removal and the refusal sound.
 * Without a player component a use does nothing, not even a sound.
 */
#include "game/world/pickups/FoodPickup.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/player/FPSPlayer.h"

namespace sl {

namespace {

// Food and drink differ only in which need they ease: `points` and `use` name it, `update`
// lowers it. True when the player took it.
template <class Update>
bool ease(FPSPlayer& p, float points, bool use, int toRemove, int healthToRestore, Update update) {
    // A need at zero or switched off refuses the item before anything changes, so missing health
    // alone is no reason to take it.
    if (!(points > 0 && use)) return false;
    // The change is passed as a negative amount, limited to the need that is left: with 15 to
    // remove, 40 points give -15, while 10 points give -10.
    update(points - float(toRemove) > 0 ? -float(toRemove) : -points);
    // Healing is limited to the missing health: with a maximum of 100 and 5 to restore, 90 heals
    // by 5 and 97 by 3. At full health the call is still made, with 0.
    if (p.hitPoints + float(healthToRestore) < p.maximumHitPoints)
        p.HealPlayer(float(healthToRestore));
    else
        p.HealPlayer(p.maximumHitPoints - p.hitPoints);
    return true;
}

}  // namespace

void FoodPickup::describe(Describe<FoodPickup>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(removeOnUse)
        .SL_FIELD(pickupSound)
        .SL_FIELD(fullSound)
        .SL_FIELD(hungerToRemove)
        .SL_FIELD(healthToRestore)
        .SL_FIELD(FPSPlayerComponent);
    d.op("PickUpItem", &FoodPickup::PickUpItem);
}

void FoodPickup::start() {
    myTransform = &object();
    // A player that is already set wins over the one found through the main camera.
    if (!playerObj) playerObj = playerBody();
    if (!FPSPlayerComponent && playerObj) FPSPlayerComponent = playerObj->getComponent<FPSPlayer>();
}

void FoodPickup::PickUpItem() {
    FPSPlayer* p = FPSPlayerComponent.get();
    if (!p) return;
    if (ease(*p, p->hungerPoints, p->usePlayerHunger, hungerToRemove, healthToRestore,
             [p](float amt) { p->UpdateHunger(amt); })) {
        playAtPickup(pickupSound);
        if (removeOnUse) engine().destroy(&object());
    } else {
        playAtPickup(fullSound);
    }
}

std::string FoodPickup::usePrompt() const { return "Eat"; }

void DrinkPickup::describe(Describe<DrinkPickup>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(removeOnUse)
        .SL_FIELD(pickupSound)
        .SL_FIELD(fullSound)
        .SL_FIELD(thirstToRemove)
        .SL_FIELD(healthToRestore)
        .SL_FIELD(FPSPlayerComponent);
    d.op("PickUpItem", &DrinkPickup::PickUpItem);
}

void DrinkPickup::start() {
    myTransform = &object();
    if (!playerObj) playerObj = playerBody();
    if (!FPSPlayerComponent && playerObj) FPSPlayerComponent = playerObj->getComponent<FPSPlayer>();
}

void DrinkPickup::PickUpItem() {
    FPSPlayer* p = FPSPlayerComponent.get();
    if (!p) return;
    if (ease(*p, p->thirstPoints, p->usePlayerThirst, thirstToRemove, healthToRestore,
             [p](float amt) { p->UpdateThirst(amt); })) {
        playAtPickup(pickupSound);
        if (removeOnUse) engine().destroy(&object());
    } else {
        playAtPickup(fullSound);
    }
}

std::string DrinkPickup::usePrompt() const { return "Drink"; }

}  // namespace sl
