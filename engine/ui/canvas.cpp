/*
 * Registers a canvas with the UI system while it is enabled, and chooses the formula that turns
 * canvas units into pixels.
 */
#include "engine/ui/canvas.h"

#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"

namespace sl {

void Canvas::describe(Describe<Canvas>& d) {
    d.SL_FIELD(referenceResolution)
        .SL_FIELD(matchWidthOrHeight)
        .SL_FIELD(expand)
        .SL_FIELD(sortOrder)
        .SL_FIELD(overrideSorting);
}

void Canvas::onEnable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addCanvas(this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeCanvas(this);
}

// With expand set, matchWidthOrHeight has no effect.
float Canvas::scaleFor(Vec2 screen) const {
    return expand ? canvasExpandScale(screen, referenceResolution)
                  : canvasScale(screen, referenceResolution, matchWidthOrHeight);
}

}  // namespace sl
