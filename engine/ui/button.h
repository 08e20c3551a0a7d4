// Buttons: `Button` (pointer down, up and click, each a list of bindings in scene data) and
// `HoldButton` (down and up only: fire, sprint, aim, which act for as long as they are held).
// A click is a finger that went down on the button and lifts while still over it. Named keys
// in `keys` press the button like a finger, so desktop and gamepad play use the same controls.
//
//   {"type": "Button", "keys": ["Jump"],
//    "onClick": [{"target": "GameManager", "call": "FPSPlayerController.JumpButtonPressed"}]}
#pragma once

#include "engine/core/binding.h"
#include "engine/ui/widget.h"

#include <vector>

namespace sl {

// A tappable button: press, release and click bindings.
class Button : public PointerTarget {
    SL_COMPONENT(Button)
public:
    std::vector<Binding> onPointerDown;
    std::vector<Binding> onPointerUp;
    std::vector<Binding> onClick;
    // Multiplies the graphics of the button's object while it is held.
    Color pressedTint{0.75f, 0.75f, 0.75f, 1};

    static void describe(Describe<Button>& d);

    bool pressed() const { return pointerCount() > 0 || keyPressed_; }
    // Runs the click bindings as a tap would.
    virtual void click();
    // The focus navigator offers the direction keys to the focused control first: true when it
    // used them (a slider steps its value), so the focus stays where it is.
    virtual bool navigate(Vec2 /*dir*/) { return false; }

    void pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void keyDown() override;
    void keyUp() override;
    Color drawTint() const override { return pressed() ? pressedTint : Color::white(); }
    // Whether lifting the finger over it clicks (hold buttons only press and release).
    virtual bool clicks() const { return true; }

private:
    bool keyPressed_ = false;
};

// A button that only presses and releases (fire, sprint, aim): no click.
class HoldButton final : public Button {
    SL_COMPONENT(HoldButton)
public:
    static void describe(Describe<HoldButton>& d);

    bool clicks() const override { return false; }
};

// Runs every binding of a list; bindings whose target has gone log once and are skipped.
void invokeAll(const std::vector<Binding>& list);

}  // namespace sl
