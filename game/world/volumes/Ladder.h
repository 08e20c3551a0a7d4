// A ladder volume: while the player is inside, the walker climbs instead of walking; leaving it
// blocks a jump for a moment so the player does not hop off the top rung.
#pragma once

#include "engine/core/component.h"

namespace sl {

class InputControl;
class FPSRigidBodyWalker;

class Ladder final : public Component {
    SL_COMPONENT(Ladder)
public:
    ObjectRef playerObj;
    bool playClimbingAudio = true;  // false makes climbing on this ladder silent
    Ref<InputControl> InputComponent;

    static void describe(Describe<Ladder>& d);
    void start() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;

private:
    FPSRigidBodyWalker* walker() const;
};

}  // namespace sl
