// A hazard that hurts whoever stays in it: the player and enemy bodies share one timer, so
// they are hit in turns, never both within one delay.
#pragma once

#include "engine/core/component.h"

namespace sl {

class FPSPlayer;

class DamageZone final : public Component {
    SL_COMPONENT(DamageZone)
public:
    float damage = 1.0f;   // per hit
    float delay = 1.75f;   // seconds between hits
    float damageTime = 0;  // earliest time of the next hit
    Ref<FPSPlayer> FPSPlayerComponent;

    static void describe(Describe<DamageZone>& d);
    void start() override;
    void onTriggerStay(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;
};

}  // namespace sl
