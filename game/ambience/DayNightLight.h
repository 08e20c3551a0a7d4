// The sun of a level that wants its time of day to move: from the sun's angle above the
// horizon it turns the sun, warms and dims its light toward the horizon, and fades the
// ambient light, fog and sky toward night. On the object with the sun's Light (and, if the
// level sets its fog there, its RenderSettings).
//
//   {"type": "DayNightLight", "sunAngle": 8, "degreesPerSecond": -0.1, "minAngle": -6, "maxAngle": 170}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sl {

class Light;
class RenderSettings;

class DayNightLight final : public Component {
    SL_COMPONENT(DayNightLight)
public:
    float sunAngle = 45;         // degrees above the horizon; past 90 the sun is setting on the other side
    float degreesPerSecond = 0;  // game time; negative runs toward evening
    float minAngle = -10;        // the angle stops here...
    float maxAngle = 190;        // ...and here
    Color dayColor{1.0f, 0.96f, 0.9f, 1};
    Color duskColor{1.0f, 0.52f, 0.28f, 1};
    float dayIntensity = 1.1f;
    Color nightAmbient{0.1f, 0.11f, 0.16f, 1};
    Color nightFog{0.06f, 0.07f, 0.11f, 1};

    // What the sun gives at an angle: 0 at night, 1 in full day.
    struct SunState {
        float daylight = 0;  // 0 at and below -4 degrees, 1 from 25 degrees up
        float warmth = 0;    // 1 low on the horizon, 0 from 35 degrees up
        Color color;         // the sun's colour
        float intensity = 0;
    };
    SunState sunAt(float angleDegrees) const;
    // The direction the sun shines (from the sky toward the ground) at an angle and heading.
    static Vec3 shineDirection(float angleDegrees, float headingDegrees);

    static void describe(Describe<DayNightLight>& d);
    void start() override;
    void update() override;
    // Sets the angle and the light, fog and sky that go with it at once.
    void SetAngle(float angleDegrees);

private:
    void apply();
    Ref<Light> light_;
    Ref<RenderSettings> settings_;
    float heading_ = 0;
    // The level's own day colours, faded toward night.
    Color dayAmbient_, dayFog_, dayZenith_, dayHorizon_;
};

}  // namespace sl
