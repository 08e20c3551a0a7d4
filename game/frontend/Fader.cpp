#include "game/frontend/Fader.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/overlay.h"

#include <algorithm>

namespace sl {

void Fader::describe(Describe<Fader>& d) {
    d.SL_FIELD(start);
    d.SL_FIELD(fadeDamp);
    d.SL_FIELD(fadeScene);
    d.SL_FIELD(alpha);
    d.SL_FIELD(fadeColor);
    d.SL_FIELD(isFadeIn);
}

void Fader::onEnable() {
    listening_ = true;
    if (subscribed_) return;
    subscribed_ = true;
    // The engine keeps the callback as long as this component lives; while disabled it is ignored.
    engine().onSceneLoaded(*this, [this](Scene&) {
        if (listening_) OnLevelFinishedLoading();
    });
}

void Fader::onDisable() { listening_ = false; }

void Fader::OnLevelFinishedLoading() { isFadeIn = true; }

void Fader::update() {
    if (start) step(engine().time().deltaTime());
}

void Fader::step(float dt) {
    // Aim past the ends so the exponential approach actually crosses 1 and 0.
    const float target = isFadeIn ? -0.1f : 1.1f;
    const float t = std::clamp(fadeDamp * dt, 0.0f, 1.0f);
    alpha += (target - alpha) * t;
    if (alpha >= 1 && !isFadeIn) {
        if (sceneRequested_) return;
        sceneRequested_ = true;
        if (engine().loadScene(fadeScene)) {
            engine().keepAcrossScenes(&object());
        } else {
            // An unknown scene would leave the player in front of a black screen for good:
            // uncover the current scene instead.
            log::errorf("Fader: scene '{}' cannot be loaded; uncovering the current scene", fadeScene);
            isFadeIn = true;
        }
    } else if (alpha <= 0 && isFadeIn) {
        engine().destroy(&object());
    }
}

void Fader::onOverlay() {
    if (!start) return;
    Color c = fadeColor;
    c.a = fadeColor.a * std::clamp(alpha, 0.0f, 1.0f);
    Overlay::rect(Overlay::screen(), c);
}

}  // namespace sl
