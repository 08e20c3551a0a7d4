// A volume along a ledge that lifts the player over it once; its companion volume arms it again
// when anything passes through.
#pragma once

#include "engine/core/component.h"

namespace sl {

class BoxCollider;

class EdgeClimbTrigger final : public Component {
    SL_COMPONENT(EdgeClimbTrigger)
public:
    float upwardPullForce = 0.3f;  // upward velocity added in every physics step while inside
    ObjectRef playerObj;

    static void describe(Describe<EdgeClimbTrigger>& d);
    void start() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;
};

// Switches the box trigger of an EdgeClimbTrigger back on when any collider enters it.
class EdgeClimbTriggerActivate final : public Component {
    SL_COMPONENT(EdgeClimbTriggerActivate)
public:
    Ref<BoxCollider> triggerToActivate;

    static void describe(Describe<EdgeClimbTriggerActivate>& d);
    void onTriggerEnter(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;
};

}  // namespace sl
