/*
 * Registers interface components with the UiSystem for their lifetime and answers whether the
 * latest layout pass placed them.
 */
#include "engine/ui/widget.h"

#include "engine/core/object.h"
#include "engine/ui/ui_system.h"

namespace sl {

bool UiElement::onScreen() const {
    const UiSystem* ui = UiSystem::of(engine());
    // Pass 0 means never placed; without that test a new element would match a service that has
    // not laid out yet.
    return ui && pass_ != 0 && pass_ == ui->layoutPass() && object().activeInHierarchy();
}

void UiElement::awake() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addWidget(*this);
}

void UiElement::onDestroy() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeWidget(*this);
}

void Graphic::describe(Describe<Graphic>& d) { d.SL_FIELD(color).SL_FIELD(raycastTarget); }

void PointerTarget::describe(Describe<PointerTarget>& d) { d.SL_FIELD(interactable).SL_FIELD(keys); }

}  // namespace sl
