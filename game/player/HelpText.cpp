#include "game/player/HelpText.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/player/CameraKick.h"

namespace sl {

void HelpText::describe(Describe<HelpText>& d) {
    d.SL_FIELD(textColor).SL_FIELD(horizontalOffset).SL_FIELD(verticalOffset).SL_FIELD(fontScale).SL_FIELD(playerObj);
}

void HelpText::start() {
    log::info(object().name());
    // The player object comes from the main camera's CameraKick; without one, keep what the
    // scene set.
    if (CameraKick* kick = engine().findOfType<CameraKick>()) playerObj = kick->playerObj;
    startTime = engine().time().time;
}

}  // namespace sl
