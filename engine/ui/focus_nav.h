// Menus without a pointer: on a screen with no game controls up (menus, dialogs, the pause
// screen), the arrow keys or a pad's D-pad move a visible focus between the buttons a finger
// could tap, and Enter or the pad's A presses the focused one, as a tap would.
//
// What can take the focus: a clicking Button (not a HoldButton) that is laid out, answers
// fingers and is the top-most control at its centre (so a dialog's buttons, not the screen
// behind it). A screen whose movement stick can be touched is a game screen: there the keys are
// the game's and nothing is focused.
//
// The focus starts on the button that names the submit key in its `keys` (the screen's default
// action), otherwise on the one nearest the middle of the screen, and follows that default
// until the player moves it; it moves to the nearest
// button in the pressed direction, favouring ones in line. While navigation is on it takes
// the submit key, so a button bound to it is not pressed a second time by its key.
#pragma once

#include "engine/core/handle.h"
#include "engine/render/draw2d.h"

#include <string>
#include <string_view>
#include <vector>

namespace sl {

class Button;
class Engine;
class Input;
class Object;
class UiSystem;

class FocusNavigator {
public:
    // Named buttons of the bindings file.
    std::string up = "Menu Up", down = "Menu Down", left = "Menu Left", right = "Menu Right", submit = "Submit";
    Color ringColor{0.98f, 0.82f, 0.3f, 1};
    float ringWidth = 5;  // pixels

    // Once a frame, after the fingers and before the named keys are delivered.
    void step(UiSystem& ui, Input* in, const std::vector<Object*>& laidOut);
    // The ring round the focused button, over the widgets.
    void draw(DrawList2D& list) const;

    bool active() const { return active_; }
    // Whether the named key is navigation's this frame (and not the buttons that name it).
    bool claims(std::string_view key) const { return active_ && key == submit; }
    Button* focused() const;
    // Moves the focus as the direction keys do: (1, 0) right, (0, 1) down.
    void move(Vec2 dir);

private:
    void gather(UiSystem& ui, const std::vector<Object*>& laidOut);
    Button* pickDefault() const;
    std::vector<Handle> candidates_;
    Handle focus_, pressed_;
    bool active_ = false;
    bool moved_ = false;  // the player moved the focus on this screen
    Vec2 screen_{0, 0};
};

}  // namespace sl
