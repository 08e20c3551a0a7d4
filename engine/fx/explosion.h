// The look of a blast: a white flash, a fireball that swells and fades, a light that dies
// away, and the smoke and debris bursts on its children. Kept on a pooled template; every time
// the copy is taken (enabled) it plays from the start.
//
//   {"type": "ExplosionFx", "fireball": {"ref": "Fireball"}, "flash": {"ref": "Flash"}}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class ExplosionFx final : public Component {
    SL_COMPONENT(ExplosionFx)
public:
    ObjectRef fireball;         // a (transparent, unlit) sphere that grows and fades
    ObjectRef flash;            // a bright billboard that lasts a few frames
    ObjectRef light;            // a point light that dies away with the fireball
    float fireballSize = 4.0f;  // diameter at its largest
    float fireballTime = 0.7f;  // seconds from the bang until the fireball is gone
    float flashSize = 6.0f;
    float flashTime = 0.12f;
    float lightIntensity = 12.0f;
    Color fireballColor{1.0f, 0.62f, 0.18f, 0.9f};
    Color fireballEndColor{0.35f, 0.3f, 0.28f, 0.0f};

    static void describe(Describe<ExplosionFx>& d);
    void onEnable() override;
    void update() override;

    // Seconds since the copy went off; below 0 while idle.
    float age() const { return age_; }

private:
    void apply();
    float age_ = -1;
};

}  // namespace sl
