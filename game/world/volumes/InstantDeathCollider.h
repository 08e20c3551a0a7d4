// A volume that kills the player outright and removes anything else that falls into it.
#pragma once

#include "engine/core/component.h"

namespace sl {

class InstantDeathCollider final : public Component {
    SL_COMPONENT(InstantDeathCollider)
public:
    static void describe(Describe<InstantDeathCollider>& d);
    void onTriggerEnter(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;
};

}  // namespace sl
