#include "game/world/volumes/CarryButtons.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayerController.h"
#include "game/world/volumes/DragRigidbody.h"

namespace sl {

namespace {

void show(const ObjectRef& o, bool on) {
    if (Object* b = o.get(); b && b->activeSelf() != on) b->setActive(on);
}

}  // namespace

void CarryButtons::describe(Describe<CarryButtons>& d) {
    d.SL_FIELD(DragComponent).SL_FIELD(grabButton).SL_FIELD(throwButton).SL_FIELD(grabIcon).SL_FIELD(dropIcon);
}

void CarryButtons::start() {
    if (!DragComponent)
        if (Object* cam = engine().findWithTag("MainCamera"))
            if (CameraKick* kick = cam->getComponent<CameraKick>())
                if (Object* player = kick->playerObj.get()) DragComponent = player->getComponent<DragRigidbody>();
    update();
}

void CarryButtons::update() {
    const DragRigidbody* drag = DragComponent.get();
    FPSPlayerController* pc = FPSPlayerController::find(engine(), controller_);
    if (!drag || !pc) {
        show(grabButton, false);
        show(throwButton, false);
        return;
    }
    const bool carrying = drag->carrying();
    // A pick-up starts within a frame or two of the tap; a toggle left on with nothing carried
    // would make the grab button read "drop".
    idleFrames_ = pc->moveObjectHold && !carrying ? idleFrames_ + 1 : 0;
    if (idleFrames_ > 2) {
        pc->moveObjectHold = false;
        idleFrames_ = 0;
    }
    // A finger still on the throw button as it hides never lifts from it.
    if (!carrying) pc->throwObjectHold = false;
    show(grabButton, carrying || pc->moveObjectHold || drag->inReach());
    show(throwButton, carrying);
    if (Object* b = grabButton.get())
        if (Image* icon = b->getComponent<Image>()) {
            const std::string& want = carrying ? dropIcon : grabIcon;
            if (icon->icon != want) icon->icon = want;
        }
}

}  // namespace sl
