// Holds the player's hit points and writes them into the HUD's health text whenever they change.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace sl {

class HealthText final : public Component {
    SL_COMPONENT(HealthText)
public:
    float healthGui = 0;
    float oldHealthGui = -512;
    Color textColor{0, 0, 0, 0};
    float horizontalOffset = 0.0425f;
    float verticalOffset = 0.075f;
    float fontScale = 0.032f;
    bool showNegativeHP = true;

    static void describe(Describe<HealthText>& d);
    void start() override;
    void update() override;

    // The readout for a value: a space and the shortest decimal form (" 100", " -20", " 12.5").
    static std::string format(float hp, bool showNegative);
};

}  // namespace sl
