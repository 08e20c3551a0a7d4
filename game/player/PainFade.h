// One damage flash: a full-screen tint in the colour of the latest hit that fades out and takes
// its object with it when the flash is over, so repeated hits never pile up overlays.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>

namespace sl {

// The 1x1 flash texture the player's state shares between all its flashes: its one pixel is
// the colour of the latest hit, so every flash still on screen shows that colour.
struct FlashTexture {
    Color pixel{0, 0, 0, 0};
};

class PainFade final : public Component {
    SL_COMPONENT(PainFade)
public:
    ObjectRef painFadeObj;
    // Set by a pool that reuses this flash: once over it rests inactive instead of going.
    bool keepWhenDone = false;

    static void describe(Describe<PainFade>& d);
    void FadeIn(Color color, std::shared_ptr<FlashTexture> fadeTexture, float fadeLength);
    void update() override;
    void onOverlay() override;

    // Current opacity factor, 1 at the hit down to 0 at the end of the flash.
    float strength() const;
    const std::shared_ptr<FlashTexture>& texture() const { return texture_; }

private:
    std::shared_ptr<FlashTexture> texture_;
    std::shared_ptr<FlashTexture> ownTexture_;  // when the caller brings none
    float length_ = 0;
    float elapsed_ = 0;
    bool running_ = false;
};

}  // namespace sl
