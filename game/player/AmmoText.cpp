#include "game/player/AmmoText.h"

#include "engine/ui/text.h"
#include "game/mission/MainGameUIManager.h"

#include <string>

namespace sl {

void AmmoText::describe(Describe<AmmoText>& d) {
    d.field("ammoGui", &AmmoText::ammoGui)
        .field("ammoGui2", &AmmoText::ammoGui2)
        .field("oldAmmo", &AmmoText::oldAmmo)
        .field("oldAmmo2", &AmmoText::oldAmmo2)
        .field("textColor", &AmmoText::textColor)
        .field("horizontalOffset", &AmmoText::horizontalOffset)
        .field("verticalOffset", &AmmoText::verticalOffset)
        .field("horizontalOffsetAmt", &AmmoText::horizontalOffsetAmt)
        .field("verticalOffsetAmt", &AmmoText::verticalOffsetAmt)
        .field("fontScale", &AmmoText::fontScale)
        .field("weaponNumber", &AmmoText::weaponNumber);
}

void AmmoText::onEnable() {
    oldAmmo = oldAmmo2 = -512;  // forces a write on the next frame
    horizontalOffsetAmt = horizontalOffset;
    verticalOffsetAmt = verticalOffset;
}

void AmmoText::update() {
    if (ammoGui == oldAmmo && ammoGui2 == oldAmmo2) return;
    Text* t = MainGameUIManager::instance ? MainGameUIManager::instance->ammoText.get() : nullptr;
    if (t) {
        if (weaponNumber == 0)
            t->setText("");
        else if (weaponNumber >= 1)
            t->setText(" " + std::to_string(ammoGui) + " / " + std::to_string(ammoGui2));
    }
    oldAmmo = ammoGui;
    oldAmmo2 = ammoGui2;
}

}  // namespace sl
