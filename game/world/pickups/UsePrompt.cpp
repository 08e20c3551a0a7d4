#include "game/world/pickups/UsePrompt.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/world/pickups/Pickup.h"

namespace sl {

void UsePrompt::describe(Describe<UsePrompt>& d) { d.SL_FIELD(FPSPlayerComponent).SL_FIELD(label); }

void UsePrompt::start() {
    if (!label) label = object().getComponent<Text>();
    if (!FPSPlayerComponent)
        if (Object* cam = engine().findWithTag("MainCamera"))
            if (CameraKick* kick = cam->getComponent<CameraKick>())
                if (Object* player = kick->playerObj.get()) FPSPlayerComponent = player->getComponent<FPSPlayer>();
}

void UsePrompt::update() {
    const FPSPlayer* p = FPSPlayerComponent.get();
    Object* target = p ? p->useTarget.get() : nullptr;
    // Built only when the ray moves to something else: no string work while it rests.
    if (target == lastTarget_.get() && (target || shown_.empty())) return;
    lastTarget_ = target;
    // The use message climbs to the parents, so the pickup may sit above the object hit.
    const Pickup* pickup = target ? target->getComponentInParent<Pickup>() : nullptr;
    shown_ = pickup ? pickup->usePrompt() : target ? std::string("Use") : std::string();
    if (Text* t = label.get()) t->setText(shown_);
}

}  // namespace sl
