// The volume under an elevator: a player caught in it is crushed, once per scene.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace sl {

class ElevatorCrushCollider final : public Component {
    SL_COMPONENT(ElevatorCrushCollider)
public:
    AudioClipRef squishSnd;
    bool fxPlayed = false;  // the crush has happened; it never happens twice

    static void describe(Describe<ElevatorCrushCollider>& d);
    void onTriggerEnter(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;
};

}  // namespace sl
