// Holds the player's hunger value for the HUD; shows nothing itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class HungerText final : public Component {
    SL_COMPONENT(HungerText)
public:
    float hungerGui = 0;
    float oldHungerGui = -512;
    Color textColor{0, 0, 0, 0};
    float horizontalOffset = 0.0425f;
    float verticalOffset = 0.075f;
    float fontScale = 0.032f;

    static void describe(Describe<HungerText>& d);
    void start() override { oldHungerGui = -512; }
    void update() override { oldHungerGui = hungerGui; }
};

}  // namespace sl
