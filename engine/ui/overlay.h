// The immediate-mode overlay: components that override onOverlay() draw with these calls each
// frame, on top of every canvas. Rects are screen pixels, origin top left. Outside the overlay
// pass the calls draw into the same frame's 2-D list; with no interface installed they do
// nothing and buttons read false.
#pragma once

#include "engine/render/draw2d.h"
#include "engine/ui/text_layout.h"

#include <string_view>

namespace sl {

// The calls available to onOverlay() implementations.
class Overlay {
public:
    // The whole screen.
    static Rect screen();
    // A rectangle in `color`; its alpha is the opacity (a fade covers the screen with it).
    static void rect(const Rect& r, Color color);
    static void image(const Rect& r, TextureId texture, Color tint = Color::white());
    // Text in the bundled font; `size` in pixels; rich-text tags apply.
    static void label(const Rect& r, std::string_view text, float size = 24, Color color = Color::white(),
                      TextAlign align = TextAlign::Center);
    // A button with a label: true in the frame a finger that went down on it lifts over it.
    // Fingers that land on it do not reach the widgets underneath.
    static bool button(const Rect& r, std::string_view label);
    // Fingers that land in `r` (from the next frame on) do not reach the widgets underneath.
    static void block(const Rect& r);
};

}  // namespace sl
