/*
 * Covers the screen with one colour while a routine decides how long it stays. FadeAndLoadLevel
 * stores the colour and starts one of two routines, and onOverlay draws until that routine clears
 * showing_. The colour is drawn unchanged the whole time.
 */
#include "game/player/LevelLoadFade.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace sl {

void LevelLoadFade::describe(Describe<LevelLoadFade>& d) { d.SL_FIELD(LevelLoadFadeobj); }

void LevelLoadFade::FadeAndLoadLevel(Color color, float fadeLength, bool fadeIn) {
    color_ = color;
    showing_ = true;
    // The overlay outlives the scene it covers; so does this component, which runs the fade.
    engine().keepAcrossScenes(&object());
    if (LevelLoadFadeobj) engine().keepAcrossScenes(LevelLoadFadeobj.get());
    if (fadeIn)
        startRoutine(DoFadeIn(fadeLength));
    else
        startRoutine(DoFadeOut());
}

Routine LevelLoadFade::DoFadeIn(float fadeLength) {
    float elapsed = 0;
    // A length of 0 or less skips the loop and ends the overlay without waiting a frame.
    while (elapsed < fadeLength) {
        elapsed += engine().time().deltaTime();
        co_await nextFrame();
    }
    showing_ = false;
    if (LevelLoadFadeobj) engine().destroy(LevelLoadFadeobj.get());
}

Routine LevelLoadFade::DoFadeOut() {
    // The wait after this call relies on the object having been kept across scenes.
    engine().loadScene(engine().activeScene().name());
    co_await wait(1.0);
    showing_ = false;
    if (LevelLoadFadeobj) engine().destroy(LevelLoadFadeobj.get());
}

void LevelLoadFade::onOverlay() {
    if (!showing_) return;
    Renderer* r = Renderer::of(engine());
    if (!r) return;
    const Vec2 size = r->screenSize();
    r->ui().rect({0, 0, size.x, size.y}, color_);
}

}  // namespace sl
