/*
 * Exposes the thirst value, its previous value and the text layout settings as described fields.
 */
#include "game/player/ThirstText.h"

namespace sl {

void ThirstText::describe(Describe<ThirstText>& d) {
    d.SL_FIELD(thirstGui)
        .SL_FIELD(oldThirstGui)
        .SL_FIELD(textColor)
        .SL_FIELD(horizontalOffset)
        .SL_FIELD(verticalOffset)
        .SL_FIELD(fontScale);
}

}  // namespace sl
