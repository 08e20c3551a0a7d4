// The scene's lighting and fog as scene data: when it is enabled it writes its values into the
// renderer's SceneLighting, which game code may then change at run time.
#pragma once

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace sl {

class RenderSettings : public Component {
    SL_COMPONENT(RenderSettings)
public:
    Color ambient = SceneLighting{}.ambient;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor = SceneLighting{}.fogColor;
    float fogDensity = SceneLighting{}.fogDensity;
    float fogStart = SceneLighting{}.fogStart;
    float fogEnd = SceneLighting{}.fogEnd;
    bool sky = false;
    Color skyZenith = SceneLighting{}.skyZenith;
    Color skyHorizon = SceneLighting{}.skyHorizon;
    Color groundColor = SceneLighting{}.groundColor;
    float sunSize = SceneLighting{}.sunSize;

    static void describe(Describe<RenderSettings>& d);
    void onEnable() override;
    // Writes the fields into the renderer again (after editing them in code).
    void Apply();
};

}  // namespace sl
