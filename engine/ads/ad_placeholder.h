// Draws what the simulated ad networks have on screen (the full-screen placeholder with its
// countdown and close button, and the banners) in the overlay pass, keeps fingers on the
// placeholder from reaching the game underneath, and passes the close button's press back to the
// network. Lives on a persistent object the network creates for windowed runs.
#pragma once

#include "engine/core/component.h"
#include "engine/render/draw2d.h"

#include <string>

namespace sl::ads {

class AdPlaceholder final : public Component {
    SL_COMPONENT(AdPlaceholder)
public:
    static void describe(Describe<AdPlaceholder>&) {}
    void onOverlay() override;

private:
    DrawList2D list_;  // reused every frame
    std::string caption_;
    int captionFor_ = -1;
};

}  // namespace sl::ads
