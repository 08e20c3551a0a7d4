#include "game/player/ThirstText.h"

namespace sl {

void ThirstText::describe(Describe<ThirstText>& d) {
    d.field("thirstGui", &ThirstText::thirstGui)
        .field("oldThirstGui", &ThirstText::oldThirstGui)
        .field("textColor", &ThirstText::textColor)
        .field("horizontalOffset", &ThirstText::horizontalOffset)
        .field("verticalOffset", &ThirstText::verticalOffset)
        .field("fontScale", &ThirstText::fontScale);
}

}  // namespace sl
