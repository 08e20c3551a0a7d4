// A bot that plays a mission through the touch bridge a finger would use: it accepts the
// objective, turns the look pad toward the nearest enemy still standing, pushes the joystick
// forward and holds fire once close. Used by --autoplay for demos and whole-game checks.
#pragma once

#include "engine/core/engine.h"

namespace sl {

class Autopilot final : public System {
public:
    int priority() const override { return -500; }  // after input, before the touch controls' readers
    void beginFrame(Engine& engine) override;

    // Installs the bot on `engine` (owned by it from then on).
    static void install(Engine& engine);

    float turnGain = 1.5f;     // look-pad pixels per degree of heading error
    float maxTurn = 30.0f;     // pixels per frame
    float stopDistance = 3.0f; // close enough to stop and fire

private:
    bool accepted_ = false;
};

}  // namespace sl
