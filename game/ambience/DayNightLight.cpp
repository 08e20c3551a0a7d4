/*
 * Turns one sun angle into the light's rotation, colour and intensity and into the scene's
 * ambient, fog and sky colours. start() records the heading and the daytime colours, then update()
 * or SetAngle() moves the clamped angle and apply() writes the outcome. Each apply() blends from
 * the recorded colours, not from its own last output, so repeated calls do not drift.
 */
#include "game/ambience/DayNightLight.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"

#include <cmath>

namespace sl {

namespace {

// Eases in and out with zero slope at both ends: halfway between a and b, t is 0.5 and the result
// 0.25 * 2 = 0.5.
float smooth(float a, float b, float v) {
    const float t = inverseLerp(a, b, v);
    return t * t * (3 - 2 * t);
}

Color mix(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void DayNightLight::describe(Describe<DayNightLight>& d) {
    d.SL_FIELD(sunAngle)
        .SL_FIELD(degreesPerSecond)
        .SL_FIELD(minAngle)
        .SL_FIELD(maxAngle)
        .SL_FIELD(dayColor)
        .SL_FIELD(duskColor)
        .SL_FIELD(dayIntensity)
        .SL_FIELD(nightAmbient)
        .SL_FIELD(nightFog);
    d.op("SetAngle", &DayNightLight::SetAngle);
}

// An angle of 160 counts as height 20: daylight is about 0.92, and warmth is 1 - 0.5 = 0.5, half
// way to duskColor.
DayNightLight::SunState DayNightLight::sunAt(float angleDegrees) const {
    // Past the zenith the sun goes down on the other side: height is what matters.
    const float height = angleDegrees > 90 ? 180 - angleDegrees : angleDegrees;
    SunState s;
    s.daylight = smooth(-4, 25, height);
    s.warmth = 1 - smooth(5, 35, height);
    s.color = mix(dayColor, duskColor, s.warmth);
    s.intensity = dayIntensity * s.daylight;
    return s;
}

Vec3 DayNightLight::shineDirection(float angleDegrees, float headingDegrees) {
    const float e = glm::radians(angleDegrees), h = glm::radians(headingDegrees);
    // Light travels down from the sun: along the heading and toward the ground.
    return normalizeSafe(Vec3(std::sin(h) * std::cos(e), -std::sin(e), std::cos(h) * std::cos(e)));
}

void DayNightLight::start() {
    light_ = object().getComponent<Light>();
    settings_ = object().getComponent<RenderSettings>();
    // Kept because apply() rebuilds the whole rotation from angle and heading.
    heading_ = toEuler(object().localRotation()).y;
    // Must be read before the first apply(), which overwrites these same fields.
    if (settings_) {
        dayAmbient_ = settings_->ambient;
        dayFog_ = settings_->fogColor;
        dayZenith_ = settings_->skyZenith;
        dayHorizon_ = settings_->skyHorizon;
    }
    apply();
}

void DayNightLight::update() {
    if (degreesPerSecond == 0) return;
    // The angle stops at either limit; it does not wrap round to start another day.
    sunAngle = clamp(sunAngle + degreesPerSecond * engine().time().frameDelta, minAngle, maxAngle);
    apply();
}

void DayNightLight::SetAngle(float angleDegrees) {
    sunAngle = clamp(angleDegrees, minAngle, maxAngle);
    apply();
}

void DayNightLight::apply() {
    const SunState s = sunAt(sunAngle);
    // The light shines along the object's +Z: pitch down by the angle, turned to the heading.
    object().setLocalRotation(fromEuler(Vec3(sunAngle, heading_, 0)));
    if (light_) {
        light_->color = s.color;
        light_->intensity = s.intensity;
    }
    if (settings_) {
        const Color dusk = mix(dayHorizon_, duskColor, 0.35f * s.warmth);
        settings_->ambient = mix(nightAmbient, dayAmbient_, s.daylight);
        // At warmth 1 the fog takes 0.4 of dusk, itself 0.35 duskColor, so 0.14 of duskColor
        // reaches it. At daylight 0 fog, zenith and horizon all equal nightFog.
        settings_->fogColor = mix(nightFog, mix(dayFog_, dusk, 0.4f * s.warmth), s.daylight);
        settings_->skyZenith = mix(nightFog, dayZenith_, s.daylight);
        settings_->skyHorizon = mix(nightFog, dusk, s.daylight);
        settings_->Apply();
    }
}

}  // namespace sl
