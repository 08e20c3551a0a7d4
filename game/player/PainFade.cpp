/*
 * Draws a full-screen tint whose opacity falls in a straight line. FadeIn sets the colour and
 * restarts the clock, update advances it and ends the flash, and onOverlay draws with the current
 * strength.
 */
#include "game/player/PainFade.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

#include <algorithm>

namespace sl {

void PainFade::describe(Describe<PainFade>& d) { d.SL_FIELD(painFadeObj); }

void PainFade::FadeIn(Color color, std::shared_ptr<FlashTexture> fadeTexture, float fadeLength) {
    if (!fadeTexture) {
        if (!ownTexture_) ownTexture_ = std::make_shared<FlashTexture>();
        fadeTexture = ownTexture_;
    }
    fadeTexture->pixel = color;
    texture_ = std::move(fadeTexture);
    // A negative length becomes 0, which shows nothing and ends at the next update.
    length_ = std::max(0.0f, fadeLength);
    elapsed_ = 0;
    running_ = true;
}

float PainFade::strength() const {
    if (!running_) return 0;
    if (length_ <= 0) return 0;
    // Half a second into a 2 second flash gives 0.75.
    return std::clamp(1.0f - elapsed_ / length_, 0.0f, 1.0f);
}

void PainFade::update() {
    if (!running_) return;
    elapsed_ += engine().time().deltaTime();
    // One copy per hit: it has to go once its flash is over, or repeated hits stack overlays.
    if (elapsed_ >= length_) {
        running_ = false;
        if (keepWhenDone)
            object().setActive(false);
        else
            engine().destroy(&object());
    }
}

void PainFade::onOverlay() {
    if (!running_ || !texture_) return;
    Renderer* r = Renderer::of(engine());
    if (!r) return;
    const Vec2 size = r->screenSize();
    // Works on a copy, because scaling the shared pixel would dim it further with each draw.
    Color c = texture_->pixel;
    c.a *= strength();
    r->ui().rect({0, 0, size.x, size.y}, c);
}

}  // namespace sl
