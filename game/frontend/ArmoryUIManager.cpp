/*
 * Sells guns for stored coins and records which owned gun is equipped. The store holds the state:
 * a button press writes to it through buy or equip, and refresh then reads it back and passes it
 * to the cards, so what is shown follows what was saved. The same refresh runs when update sees a
 * coin count different from the last one shown. The picture part works apart from this, fitting a
 * camera's viewport to a widget's place on the screen.
 */
#include "game/frontend/ArmoryUIManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget.h"
#include "game/frontend/PopUpManager.h"
#include "game/mission/LevelCompleted.h"

#include <fmt/format.h>

#include <cmath>

namespace sl {

namespace {

// Gun numbers run from 1 to this; 0 is left free to mean that no owned gun is selected.
constexpr int kGuns = 5;

std::string purchasedKey(int gun) { return fmt::format("gun{}Purchased", gun); }

// The range is checked before the key is built, so a number such as 0 or 6 counts as not owned
// whatever the store holds.
bool owned(const Store& s, int gun) { return gun >= 1 && gun <= kGuns && s.getInt(purchasedKey(gun)) != 0; }

// An empty reference is skipped, so a card may go without some of its buttons or badges.
void show(const ObjectRef& o, bool on) {
    if (Object* x = o.get()) x->setActive(on);
}

}  // namespace

// ------------------------------------------------------------------ card

void GunCard::describe(Describe<GunCard>& d) {
    d.SL_FIELD(gun).SL_FIELD(displayName).SL_FIELD(price).SL_FIELD(damage).SL_FIELD(fireRate).SL_FIELD(magazine);
    d.SL_FIELD(pellets).SL_FIELD(nameText).SL_FIELD(statsText).SL_FIELD(priceText).SL_FIELD(stateText);
    d.SL_FIELD(buyButton).SL_FIELD(equipButton).SL_FIELD(equippedBadge).SL_FIELD(ownedBadge);
}

std::string GunCard::statsLine() const {
    // fireRate is the time between shots, so 0.18 s gives 60 / 0.18 = 333 a minute. Zero or less
    // shows 0 instead of dividing by it.
    const int perMinute = fireRate > 0 ? int(std::lround(60.0f / fireRate)) : 0;
    // Damage is cut to a whole number, not rounded: 8 pellets of 12.5 read "8x12".
    const std::string dmg = pellets > 1 ? fmt::format("{}x{}", pellets, int(damage)) : fmt::format("{}", int(damage));
    return fmt::format("DAMAGE {}\nRATE {}/MIN\nMAGAZINE {}", dmg, perMinute, magazine);
}

void GunCard::refresh(const Store& s) {
    const bool have = owned(s, gun);
    // Equipped implies owned, which leaves three states: locked shows the buy button, ready the
    // equip button, and equipped neither.
    const bool inHand = have && ArmoryUIManager::equipped(s) == gun;
    if (Text* t = nameText.get()) t->setText(displayName);
    if (Text* t = statsText.get()) t->setText(statsLine());
    if (Text* t = priceText.get()) t->setText(have ? "OWNED" : fmt::format("{} COINS", price));
    if (Text* t = stateText.get()) t->setText(inHand ? "EQUIPPED" : have ? "READY" : "LOCKED");
    show(buyButton, !have);
    show(equipButton, have && !inHand);
    show(equippedBadge, inHand);
    show(ownedBadge, have);
}

// ------------------------------------------------------------------ picture

void GunPreview::describe(Describe<GunPreview>& d) { d.SL_FIELD(picture).SL_FIELD(model).SL_FIELD(spinSpeed); }

void GunPreview::update() {
    Camera* cam = object().getComponent<Camera>();
    Object* pic = picture.get();
    const UiSystem* ui = UiSystem::of(engine());
    if (!cam || !ui) return;
    const UiElement* e = pic ? pic->getComponent<UiElement>() : nullptr;
    const Vec2 screen = ui->screenSize();
    if (!e || !e->onScreen() || screen.x <= 0 || screen.y <= 0) {
        cam->viewport = {0, 0, 0, 0};  // nothing drawn while the card is not shown
    } else {
        const Rect& r = e->screenRect();
        // Pixels become fractions of the screen: a widget 480 pixels from the left of a 1920 pixel
        // screen starts at 0.25.
        cam->viewport = {r.x / screen.x, r.y / screen.y, r.w / screen.x, r.h / screen.y};
    }
    // The sine keeps the yaw within spinSpeed degrees either way; one full swing takes about 7.9
    // seconds (2 pi / 0.8).
    if (Object* m = model.get()) {
        // Rocked rather than spun: a gun reads from its side, never end on.
        const float yaw = spinSpeed * float(std::sin(engine().time().realTime * 0.8));
        m->setLocalEuler({0, yaw, 0});
    }
}

// ------------------------------------------------------------------ screen

void ArmoryUIManager::describe(Describe<ArmoryUIManager>& d) {
    d.SL_FIELD(cards).SL_FIELD(balanceText);
    d.op("BuyPressed", &ArmoryUIManager::BuyPressed)
        .op("EquipPressed", &ArmoryUIManager::EquipPressed)
        .op("BackPressed", &ArmoryUIManager::BackPressed);
}

// Every refusal returns before the first write. A negative price is turned away because
// subtracting it would add coins.
ArmoryUIManager::Purchase ArmoryUIManager::buy(Store& s, int gun, int price) {
    if (gun < 1 || gun > kGuns || price < 0) return Purchase::NoSuchGun;
    if (owned(s, gun)) return Purchase::AlreadyOwned;
    const int coins = s.getInt("coins");
    // A price equal to the balance passes and leaves 0 coins, so a purchase cannot take the
    // balance below zero.
    if (price > coins) return Purchase::TooPoor;
    // Both writes go into one flush: the store commits a flush as one transaction, so a crash
    // leaves either the coins and the gun or neither.
    s.setInt("coins", coins - price);
    s.setInt(purchasedKey(gun), 1);
    s.flush();
    return Purchase::Bought;
}

bool ArmoryUIManager::equip(Store& s, int gun) {
    if (!owned(s, gun)) return false;
    s.setInt("gunSelected", gun);
    s.flush();
    return true;
}

// Ownership is checked again on reading, so a stored selection that names a gun not owned counts
// as 0.
int ArmoryUIManager::equipped(const Store& s) {
    const int g = s.getInt("gunSelected");
    return owned(s, g) ? g : 0;
}

GunCard* ArmoryUIManager::card(int gun) const {
    for (const Ref<GunCard>& c : cards)
        if (GunCard* g = c.get(); g && g->gun == gun) return g;
    return nullptr;
}

void ArmoryUIManager::start() { refresh(); }

void ArmoryUIManager::update() {
    // balance_ starts at -1. Only the coins are watched here, so a change of equipped gun has to
    // call refresh itself.
    if (store().getInt("coins") != balance_) refresh();
    Input* in = Input::of(engine());
    if (!in || !in->menuBackDown()) return;
    // The dialog is in front: the back key closes it, not the armory.
    if (PopUpManager* p = PopUpManager::instance.get(); p && p->isOpen()) return;
    BackPressed();
}

void ArmoryUIManager::refresh() {
    const Store& s = store();
    // Remembered before drawing, so that the comparison in update settles until the coins change
    // again.
    balance_ = s.getInt("coins");
    if (Text* t = balanceText.get()) t->setText(fmt::format("COINS {}", balance_));
    for (const Ref<GunCard>& c : cards)
        if (GunCard* g = c.get()) g->refresh(s);
}

void ArmoryUIManager::BuyPressed(int gun) {
    LevelCompleted::clickSound();
    GunCard* c = card(gun);
    if (!c) {
        log::warnf("ArmoryUIManager: no card for gun {}", gun);
        return;
    }
    // The price charged is the one on the card, the same number the player was shown.
    const Purchase p = buy(store(), gun, c->price);
    if (p == Purchase::TooPoor) {
        if (PopUpManager* pop = PopUpManager::instance.get()) {
            pop->DisplayPopUp();
            pop->setTexts("Sorry", fmt::format("The {} costs {} coins and you have {}. Win missions and take the "
                                               "reward to earn more.",
                                               c->displayName, c->price, store().getInt("coins")));
        }
        // Nothing was written, so the cards are still right and need no refresh.
        return;
    }
    if (p == Purchase::Bought) log::infof("armory: bought gun {} for {} coins", gun, c->price);
    // Also reached when the gun was already owned, which brings an outdated card back in line with
    // the store.
    refresh();
}

void ArmoryUIManager::EquipPressed(int gun) {
    LevelCompleted::clickSound();
    if (equip(store(), gun)) log::infof("armory: gun {} equipped", gun);
    refresh();
}

void ArmoryUIManager::BackPressed() {
    LevelCompleted::clickSound();
    LevelCompleted::fadeTo("MainMenu");
}

}  // namespace sl
