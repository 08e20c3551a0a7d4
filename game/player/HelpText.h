// The help text object the player's state places at start; records who it helps and since when.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class HelpText final : public Component {
    SL_COMPONENT(HelpText)
public:
    Color textColor{0, 0, 0, 0};
    float horizontalOffset = 0.0425f;
    float verticalOffset = 0.075f;
    float fontScale = 0.029f;
    ObjectRef playerObj;
    double startTime = 0;

    static void describe(Describe<HelpText>& d);
    void start() override;
};

}  // namespace sl
