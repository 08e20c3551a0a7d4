/*
 * Rewrites the HUD's health text when healthGui differs from the value last handled, which
 * oldHealthGui keeps. Formatting is a separate static method that needs no component.
 */
#include "game/player/HealthText.h"

#include "engine/ui/text.h"
#include "game/mission/MainGameUIManager.h"

#include <fmt/format.h>

namespace sl {

void HealthText::describe(Describe<HealthText>& d) {
    d.SL_FIELD(healthGui)
        .SL_FIELD(oldHealthGui)
        .SL_FIELD(textColor)
        .SL_FIELD(horizontalOffset)
        .SL_FIELD(verticalOffset)
        .SL_FIELD(fontScale)
        .SL_FIELD(showNegativeHP);
}

// With showNegative off, -20 gives " 0"; with it on, " -20".
std::string HealthText::format(float hp, bool showNegative) {
    // A rounded -0.3 is -0, which must read as 0, not "-0".
    if ((hp < 0 && !showNegative) || hp == 0) return " 0";
    // fmt's "{}" is the shortest form that reads back exactly: 100 -> "100", 12.5 -> "12.5".
    return " " + fmt::format("{}", hp);
}

// A value that hit points are not expected to hold, so the first update writes the text.
void HealthText::start() { oldHealthGui = -512; }

void HealthText::update() {
    if (healthGui == oldHealthGui) return;
    if (MainGameUIManager::instance && MainGameUIManager::instance->healthText)
        MainGameUIManager::instance->healthText->setText(format(healthGui, showNegativeHP));
    oldHealthGui = healthGui;
}

}  // namespace sl
