/*
 * Each overlay pass, this paints what the simulated ad system reports and blocks input under it;
 * while a full-screen ad is up, it adds the caption, label and close button. With any other ad
 * system it draws nothing.
 */
#include "engine/ads/ad_placeholder.h"

#include "engine/ads/ads.h"
#include "engine/ads/simulated_network.h"
#include "engine/core/engine.h"
#include "engine/ui/overlay.h"

#include <fmt/format.h>

#include <cmath>

namespace sl::ads {

void AdPlaceholder::onOverlay() {
    AdNetworks* n = adNetworks(engine());
    auto* sim = n ? dynamic_cast<SimulatedAds*>(n->system.get()) : nullptr;
    if (!sim) return;
    const Rect screen = Overlay::screen();
    Rect close;
    list_.clear();
    sim->draw(list_, {screen.w, screen.h}, &close);
    for (const Draw2D& d : list_.items()) {
        Overlay::rect(d.rect, d.color);
        Overlay::block(d.rect);  // a banner takes the fingers that land on it
    }
    if (!sim->adOnScreen()) return;
    // A full-screen ad takes every finger, as the real ones do.
    Overlay::block(screen);
    // Rounding up keeps a part second visible: 0.2 s left still reads 1, and the bare caption
    // appears only at zero. The text is rebuilt only when this whole number changes.
    const int left = static_cast<int>(std::ceil(sim->countdownLeft()));
    if (left != captionFor_ || caption_.empty()) {
        captionFor_ = left;
        caption_ = left > 0 ? fmt::format("Advertisement - {}", left) : "Advertisement";
    }
    Overlay::label({0, screen.h * 0.1f, screen.w, screen.h * 0.1f}, caption_, std::max(24.0f, screen.h * 0.05f));
    Overlay::label({0, screen.h * 0.45f, screen.w, screen.h * 0.1f}, sim->shownLabel(), std::max(18.0f, screen.h * 0.03f));
    if (close.w > 0 && Overlay::button(close, "X")) sim->pressClose();
}

}  // namespace sl::ads
