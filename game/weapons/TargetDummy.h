// A practice target for the range and for scripted checks: takes shot damage like an enemy body
// (layer 13) and answers with "Die" once its hit points are gone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class TargetDummy final : public Component {
    SL_COMPONENT(TargetDummy)
public:
    float hitPoints = 100.0f;
    // The last hit, for whoever watches the range.
    float lastDamage = 0;
    Vec3 lastDirection{0};
    Vec3 lastAttackerPos{0};
    int hits = 0;
    bool dead = false;

    static void describe(Describe<TargetDummy>& d);
    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos);
};

}  // namespace sl
