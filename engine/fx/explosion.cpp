/*
 * Plays a blast on a clock that starts at 0 when the component is enabled and advances with game
 * time. The poses, colours and light are derived from that age alone, so a reused copy carries
 * nothing over from its last run. Once the longer of the two durations has passed, the age becomes
 * -1 and updates do nothing until the next enable. A part whose reference is empty is skipped.
 */
#include "engine/fx/explosion.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace sl {

namespace {
Color mixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void ExplosionFx::describe(Describe<ExplosionFx>& d) {
    d.SL_FIELD(fireball)
        .SL_FIELD(flash)
        .SL_FIELD(light)
        .SL_FIELD(fireballSize)
        .SL_FIELD(fireballTime)
        .SL_FIELD(flashSize)
        .SL_FIELD(flashTime)
        .SL_FIELD(lightIntensity)
        .SL_FIELD(fireballColor)
        .SL_FIELD(fireballEndColor);
}

void ExplosionFx::onEnable() {
    age_ = 0;
    apply();
}

void ExplosionFx::update() {
    if (age_ < 0) return;
    age_ += engine().time().frameDelta;
    apply();
    // Tested after apply(), so the final pass runs with both fractions clamped to 1, which hides
    // the meshes and brings the light to 0 before the clock stops.
    if (age_ > std::max(fireballTime, flashTime)) age_ = -1;
}

void ExplosionFx::apply() {
    const float a = std::max(age_, 0.0f);
    if (Object* f = fireball.get()) {
        // A duration of zero counts as already finished, which also avoids dividing by it.
        const float t = fireballTime > 0 ? std::clamp(a / fireballTime, 0.0f, 1.0f) : 1.0f;
        // Swells fast, stays hot for a while, then drifts up a little as it fades into smoke.
        const float grow = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        // Halfway through, grow is 1 - 0.5 cubed = 0.875, so the ball already has about 93% of its
        // full size.
        const float size = fireballSize * (0.45f + 0.55f * grow);
        f->setLocalScale(Vec3(size));
        f->setLocalPosition(Vec3(0, fireballSize * 0.25f * t, 0));
        if (MeshRenderer* m = f->getComponent<MeshRenderer>()) {
            m->color = mixColor(fireballColor, fireballEndColor, t * t);
            m->shown = t < 1.0f;
        }
    }
    if (Object* fl = flash.get()) {
        const float t = flashTime > 0 ? std::clamp(a / flashTime, 0.0f, 1.0f) : 1.0f;
        fl->setLocalScale(Vec3(flashSize * (0.6f + 0.4f * t)));
        if (MeshRenderer* m = fl->getComponent<MeshRenderer>()) {
            m->color.a = 1.0f - t;
            m->shown = t < 1.0f;
        }
    }
    if (Object* l = light.get())
        if (Light* li = l->getComponent<Light>()) {
            const float t = fireballTime > 0 ? std::clamp(a / fireballTime, 0.0f, 1.0f) : 1.0f;
            // Squared falloff: at half the fireball time a quarter of the intensity is left, 3 of
            // 12.
            li->intensity = lightIntensity * (1.0f - t) * (1.0f - t);
        }
}

}  // namespace sl
