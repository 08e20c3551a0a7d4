#include "game/player/HelpText.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/player/FPSPlayerController.h"

namespace sl {

void HelpText::describe(Describe<HelpText>& d) {
    d.field("textColor", &HelpText::textColor)
        .field("horizontalOffset", &HelpText::horizontalOffset)
        .field("verticalOffset", &HelpText::verticalOffset)
        .field("fontScale", &HelpText::fontScale)
        .field("playerObj", &HelpText::playerObj);
}

void HelpText::start() {
    log::info(object().name());
    // The player object comes from the main camera's CameraKick; without one, keep what the
    // scene set.
    if (auto* p = rig::field<ObjectRef>(rig::inScene(engine(), "CameraKick"), "playerObj")) playerObj = *p;
    startTime = engine().time().time;
}

}  // namespace sl
