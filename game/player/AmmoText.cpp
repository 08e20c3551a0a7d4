/*
 * Writes a weapon's two ammo counts into the text element held by MainGameUIManager. update()
 * compares them with the last pair handled and returns early when neither changed; onEnable()
 * resets that pair so that the text is written again.
 */
#include "game/player/AmmoText.h"

#include "engine/ui/text.h"
#include "game/mission/MainGameUIManager.h"

#include <string>

namespace sl {

void AmmoText::describe(Describe<AmmoText>& d) {
    d.SL_FIELD(ammoGui)
        .SL_FIELD(ammoGui2)
        .SL_FIELD(oldAmmo)
        .SL_FIELD(oldAmmo2)
        .SL_FIELD(textColor)
        .SL_FIELD(horizontalOffset)
        .SL_FIELD(verticalOffset)
        .SL_FIELD(horizontalOffsetAmt)
        .SL_FIELD(verticalOffsetAmt)
        .SL_FIELD(fontScale)
        .SL_FIELD(weaponNumber);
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
        // Weapon 0 blanks the text, and a negative number leaves it as it is. Otherwise counts of
        // 30 and 90 read " 30 / 90".
        if (weaponNumber == 0)
            t->setText("");
        else if (weaponNumber >= 1)
            t->setText(" " + std::to_string(ammoGui) + " / " + std::to_string(ammoGui2));
    }
    oldAmmo = ammoGui;
    oldAmmo2 = ammoGui2;
}

}  // namespace sl
