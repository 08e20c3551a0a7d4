/*
 * Checks its button inside the overlay pass itself and hands the configured scene and colour to
 * Initiate::Fade.
 */
#include "game/frontend/DemoScript.h"

#include "engine/ui/overlay.h"
#include "game/frontend/Initiate.h"

namespace sl {

void DemoScript::describe(Describe<DemoScript>& d) {
    d.SL_FIELD(scene);
    d.SL_FIELD(loadToColor);
}

void DemoScript::onOverlay() {
    if (Overlay::button({0, 0, 100, 30}, "Start")) Initiate::Fade(scene, loadToColor, 0.5f);
}

}  // namespace sl
