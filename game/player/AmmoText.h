// Holds the current weapon's loaded and reserve cartridges and writes them into the HUD's
// ammunition text whenever they change.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class AmmoText final : public Component {
    SL_COMPONENT(AmmoText)
public:
    int ammoGui = 0;
    int ammoGui2 = 0;
    int oldAmmo = -512;
    int oldAmmo2 = -512;
    Color textColor{0, 0, 0, 0};
    float horizontalOffset = 0.95f;
    float verticalOffset = 0.075f;
    float horizontalOffsetAmt = 0.78f;
    float verticalOffsetAmt = 0.1f;
    float fontScale = 0.032f;
    int weaponNumber = 0;

    static void describe(Describe<AmmoText>& d);
    void onEnable() override;
    void update() override;
};

}  // namespace sl
