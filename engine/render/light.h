// A light: the directional sun (shining along its object's +Z) or a point light with a range
// (muzzle flashes, lamps). Off when the component is disabled or the intensity is 0 or less.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

enum class LightType : uint8_t { Directional, Point };

class Light : public Component {
    SL_COMPONENT(Light)
public:
    LightType lightType = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;  // point lights: no light beyond this distance

    static void describe(Describe<Light>& d);
    void onEnable() override;
    void onDisable() override;
    bool lights() const { return isActiveAndEnabled() && intensity > 0; }
};

}  // namespace sl
