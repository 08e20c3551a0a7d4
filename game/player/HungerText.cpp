#include "game/player/HungerText.h"

namespace sl {

void HungerText::describe(Describe<HungerText>& d) {
    d.field("hungerGui", &HungerText::hungerGui)
        .field("oldHungerGui", &HungerText::oldHungerGui)
        .field("textColor", &HungerText::textColor)
        .field("horizontalOffset", &HungerText::horizontalOffset)
        .field("verticalOffset", &HungerText::verticalOffset)
        .field("fontScale", &HungerText::fontScale);
}

}  // namespace sl
