// The full-screen overlay of a scene change: covers the old scene, loads the new one when fully
// covered, survives the change and uncovers the new scene, then removes itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace sl {

class Fader final : public Component {
    SL_COMPONENT(Fader)
public:
    bool start = false;  // the overlay is active; set by Initiate::Fade
    float fadeDamp = 0;
    std::string fadeScene;
    float alpha = 0;
    Color fadeColor{0, 0, 0, 0};
    bool isFadeIn = false;  // false while covering the old scene, true once the new one is in

    static void describe(Describe<Fader>& d);
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onOverlay() override;
    void OnLevelFinishedLoading();

    // One step of the fade over `dt` seconds of game time. The drawing only shows `alpha`.
    void step(float dt);

private:
    bool subscribed_ = false;
    bool listening_ = false;
    bool sceneRequested_ = false;
};

}  // namespace sl
