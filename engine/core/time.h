// The clocks: game time (scaled, frozen at time scale 0), real time, frame and fixed step.
#pragma once

#include <cstdint>

namespace sl {

struct Time {
    double time = 0;           // game time in seconds
    double realTime = 0;       // seconds since start, unaffected by the time scale
    double fixedTime = 0;      // game time of the last fixed step
    float frameDelta = 0;      // game seconds of this frame
    float unscaledDelta = 0;   // real seconds of this frame (capped)
    float fixedDelta = 0.02f;  // game seconds per fixed step
    float timeScale = 1;
    float maximumDelta = 1.0f / 3.0f;  // longest frame that is simulated in one go
    uint64_t frameCount = 0;
    float maxFrameRate = 0;  // frames per second a windowed run holds at most; 0: no limit
    bool inFixedStep = false;

    // The step length that the running hook should integrate with.
    float deltaTime() const { return inFixedStep ? fixedDelta : frameDelta; }
};

}  // namespace sl
