#include "engine/ui/canvas.h"

#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"

namespace sl {

void Canvas::describe(Describe<Canvas>& d) {
    d.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

void Canvas::onEnable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addCanvas(this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeCanvas(this);
}

float Canvas::scaleFor(Vec2 screen) const { return canvasScale(screen, referenceResolution, matchWidthOrHeight); }

}  // namespace sl
