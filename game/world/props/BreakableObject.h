// A prop that takes a few hits and then breaks: it plays its sound, stops being drawn and stops
// being solid, and stays in the scene that way for the rest of the mission.
#pragma once

#include "engine/core/component.h"

namespace sl {

class BreakableObject final : public Component {
    SL_COMPONENT(BreakableObject)
public:
    float hitPoints = 150.0f;
    bool broken = false;
    ObjectRef myTransform;

    static void describe(Describe<BreakableObject>& d);
    void awake() override;

    void ApplyDamage(float damage);
};

}  // namespace sl
