// A full-screen colour that either fades in over a time and goes away, or reloads the scene
// behind it and goes away a second later.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

namespace sl {

class LevelLoadFade final : public Component {
    SL_COMPONENT(LevelLoadFade)
public:
    ObjectRef LevelLoadFadeobj;

    static void describe(Describe<LevelLoadFade>& d);
    void FadeAndLoadLevel(Color color, float fadeLength, bool fadeIn);
    void onOverlay() override;

    Routine DoFadeIn(float fadeLength);
    Routine DoFadeOut();

private:
    Color color_{0, 0, 0, 0};
    bool showing_ = false;
};

}  // namespace sl
