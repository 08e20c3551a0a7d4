// Advances every enabled state controller and clip player once a frame, after the components'
// update and before the late step, so poses and driven fields are ready for lateUpdate.
#pragma once

#include "engine/core/engine.h"

#include <vector>

namespace sl {

class ClipPlayer;
class StateController;

class AnimSystem final : public System {
public:
    ~AnimSystem() override;
    // The engine's animation system, created and hooked in on first use.
    static AnimSystem& of(Engine& engine);

    void frame(Engine& engine) override;

    void add(ClipPlayer* p);
    void remove(ClipPlayer* p);
    void add(StateController* c);
    void remove(StateController* c);
    size_t playerCount() const;

private:
    Engine* engine_ = nullptr;
    std::vector<ClipPlayer*> players_;
    std::vector<StateController*> controllers_;
    bool dirty_ = false;
};

// Hooks the animation system in at start-up. Clip players create it on first use too, but doing
// it up front keeps the system list from changing in the middle of a frame.
void installAnim(Engine& engine);

}  // namespace sl
