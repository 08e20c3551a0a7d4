// A placeholder enemy for levels built before the real soldiers exist: answers "Die" by
// reporting one kill to the mission controller, once.
#pragma once

#include "engine/core/component.h"

namespace sl {

class StandInEnemy final : public Component {
    SL_COMPONENT(StandInEnemy)
public:
    bool dead = false;

    static void describe(Describe<StandInEnemy>& d);
    void Die();
};

}  // namespace sl
