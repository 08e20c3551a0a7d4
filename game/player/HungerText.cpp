/*
 * Registers the hunger readout's fields by name; the component's small behaviour is in its header.
 */
#include "game/player/HungerText.h"

namespace sl {

void HungerText::describe(Describe<HungerText>& d) {
    d.SL_FIELD(hungerGui)
        .SL_FIELD(oldHungerGui)
        .SL_FIELD(textColor)
        .SL_FIELD(horizontalOffset)
        .SL_FIELD(verticalOffset)
        .SL_FIELD(fontScale);
}

}  // namespace sl
