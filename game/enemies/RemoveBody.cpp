#include "game/enemies/RemoveBody.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace sl {

void RemoveBody::describe(Describe<RemoveBody>& d) { d.SL_FIELD(startTime).SL_FIELD(bodyStayTime).SL_FIELD(GunPickup); }

void RemoveBody::onEnable() {
    // The clock starts on the first enable only; a body switched off and on keeps its time.
    if (counting_) return;
    counting_ = true;
    startTime = static_cast<float>(engine().time().time);
}

void RemoveBody::fixedUpdate() {
    if (engine().time().time <= static_cast<double>(startTime) + bodyStayTime) return;
    if (Object* gun = GunPickup.get()) gun->setParent(nullptr, true);
    engine().destroy(&object());
}

}  // namespace sl
