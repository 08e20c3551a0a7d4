/*
 * Forwards immediate-mode calls to the current engine's UiSystem. The engine is looked up again on
 * each call, so no pointer is kept here that could outlive it.
 */
#include "engine/ui/overlay.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

#include <algorithm>

namespace sl {
namespace {

UiSystem* ui() {
    Engine* e = Engine::currentOrNull();
    return e ? UiSystem::of(*e) : nullptr;
}

}  // namespace

Rect Overlay::screen() {
    UiSystem* u = ui();
    // Without an interface a 1920 by 1080 screen stands in, so code that divides the screen up
    // still gets a usable size.
    const Vec2 s = u ? u->screenSize() : Vec2(1920, 1080);
    return {0, 0, s.x, s.y};
}

void Overlay::rect(const Rect& r, Color color) {
    UiSystem* u = ui();
    if (DrawList2D* list = u ? u->overlayList() : nullptr) list->rect(r, color);
}

void Overlay::image(const Rect& r, TextureId texture, Color tint) {
    UiSystem* u = ui();
    if (DrawList2D* list = u ? u->overlayList() : nullptr) list->image(r, texture, tint);
}

void Overlay::label(const Rect& r, std::string_view text, float size, Color color, TextAlign align) {
    if (UiSystem* u = ui()) u->overlayLabel(r, text, size, color, align);
}

bool Overlay::button(const Rect& r, std::string_view text) {
    UiSystem* u = ui();
    if (!u) return false;
    u->overlayBlock(r);
    const bool held = u->overlayHeld(r);
    rect(r, held ? Color{0.42f, 0.45f, 0.5f, 0.95f} : Color{0.16f, 0.18f, 0.21f, 0.9f});
    // The text is 0.55 of the button's height, kept within 10 to 48 pixels: a height of 60 gives
    // 33.
    label(r, text, std::max(10.0f, std::min(r.h * 0.55f, 48.0f)), Color::white(), TextAlign::Center);
    return u->overlayTapped(r);
}

void Overlay::block(const Rect& r) {
    if (UiSystem* u = ui()) u->overlayBlock(r);
}

}  // namespace sl
