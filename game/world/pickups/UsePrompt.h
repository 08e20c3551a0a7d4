// The HUD line under the crosshair while the player's use ray rests on something usable, so a
// phone player knows that the object can be used and what using it does.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace sl {

class FPSPlayer;
class Text;

class UsePrompt final : public Component {
    SL_COMPONENT(UsePrompt)
public:
    Ref<FPSPlayer> FPSPlayerComponent;  // found through the main camera when left empty
    Ref<Text> label;                    // the text widget; this object's own when left empty

    static void describe(Describe<UsePrompt>& d);
    void start() override;
    void update() override;

    const std::string& shown() const { return shown_; }

private:
    std::string shown_;
    ObjectRef lastTarget_;
};

}  // namespace sl
