// Holds the player's thirst value for the HUD; shows nothing itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class ThirstText final : public Component {
    SL_COMPONENT(ThirstText)
public:
    float thirstGui = 0;
    float oldThirstGui = -512;
    Color textColor{0, 0, 0, 0};
    float horizontalOffset = 0.0425f;
    float verticalOffset = 0.075f;
    float fontScale = 0.032f;

    static void describe(Describe<ThirstText>& d);
    void start() override { oldThirstGui = -512; }
    void update() override { oldThirstGui = thirstGui; }
};

}  // namespace sl
