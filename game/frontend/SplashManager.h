// The splash screen: moves on to the next scene of the build list.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace sl {

class SplashManager final : public Component {
    SL_COMPONENT(SplashManager)
public:
    // Seconds of game time after which the splash moves on by itself; 0 or less: only when
    // LoadNextScene is called by the scene (a button, an animation event).
    float advanceAfter = 0;

    static void describe(Describe<SplashManager>& d);
    void start() override;
    void LoadNextScene();

private:
    Routine advance();
};

}  // namespace sl
