// The armory between missions: one card per gun (its picture, name, damage, rate, magazine,
// price and owned / buy / equip state), buying with the banked coins and choosing the gun the
// next mission starts with. Reached from the main menu, left through the usual fade.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace sl {

class Camera;
class Store;

// One gun's card. The tuning shown is the gun's own (written beside its model by the weapon
// generator), so the card and the weapon cannot disagree.
class GunCard final : public Component {
    SL_COMPONENT(GunCard)
public:
    int gun = 0;  // 1..5, as in "gun" + N + "Purchased"
    std::string displayName;
    int price = 0;
    float damage = 0;
    float fireRate = 0;  // seconds between shots
    int magazine = 0;
    int pellets = 1;
    Ref<Text> nameText, statsText, priceText, stateText;
    ObjectRef buyButton, equipButton, equippedBadge, ownedBadge;

    static void describe(Describe<GunCard>& d);

    // "DAMAGE 28", "RATE 333/MIN" and "MAGAZINE 12", a line each.
    std::string statsLine() const;
    // Shows the card's state as the store has it now.
    void refresh(const Store& s);
};

// Keeps a picture camera's viewport on a card's picture widget and turns the gun in front of it,
// so each card shows the gun's own model, lit and rocking, wherever the layout puts the card.
class GunPreview final : public Component {
    SL_COMPONENT(GunPreview)
public:
    ObjectRef picture;     // the card's picture widget
    ObjectRef model;       // the gun on its turntable
    float spinSpeed = 30;  // degrees either way it rocks (on real time: the armory never pauses)

    static void describe(Describe<GunPreview>& d);
    void update() override;
};

class ArmoryUIManager final : public Component {
    SL_COMPONENT(ArmoryUIManager)
public:
    std::vector<Ref<GunCard>> cards;
    Ref<Text> balanceText;

    static void describe(Describe<ArmoryUIManager>& d);
    void start() override;
    void update() override;

    void BuyPressed(int gun);
    void EquipPressed(int gun);
    void BackPressed();

    enum class Purchase { Bought, AlreadyOwned, TooPoor, NoSuchGun };
    // Takes `price` from "coins" and marks the gun owned, in one flush (both or neither reach
    // the disk); too few coins, or a gun already owned, changes nothing.
    static Purchase buy(Store& s, int gun, int price);
    // Makes an owned gun the one the next mission starts with; false (nothing written) otherwise.
    static bool equip(Store& s, int gun);
    // The gun a mission starts with: "gunSelected" when it names an owned gun, else 0 (the
    // rack's own choice).
    static int equipped(const Store& s);

private:
    GunCard* card(int gun) const;
    void refresh();
    int balance_ = -1;
};

}  // namespace sl
