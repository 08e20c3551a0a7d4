// The bases of the interface components: UiElement (knows where the layout pass put its object),
// Graphic (something drawn: a colour, and whether it catches fingers) and PointerTarget
// (something that answers fingers: buttons, the joystick, the touch pad, scroll views).
//
// A finger goes to the top-most raycast target under it (a Graphic with raycastTarget, or any
// PointerTarget); from there it climbs to the nearest PointerTarget on that object or its
// parents, which then owns that finger until it lifts. A top-most target with no PointerTarget
// above it still takes the finger: that is how a panel blocks the controls behind it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw2d.h"

#include <cstdint>
#include <vector>

namespace sl {

class UiSystem;
class DrawList2D;
class FontLibrary;
class Renderer;

// Where the layout pass put an interface object.
class UiElement : public Component {
public:
    // Screen pixels (origin top left) as of the latest layout pass.
    const Rect& screenRect() const { return rect_; }
    // Pixels per canvas unit of the canvas this object is drawn on.
    float uiScale() const { return scale_; }
    // Laid out by the latest pass: on an active canvas and active in the hierarchy.
    bool onScreen() const;

    static void describe(Describe<UiElement>&) {}

    // Join and leave the interface's lists of widgets by kind (a subclass that overrides them
    // calls these first), so the frame never has to cast its way through every component.
    void awake() override;
    void onDestroy() override;

private:
    friend class UiSystem;
    Rect rect_;
    float scale_ = 1;
    uint64_t pass_ = 0;  // layout pass that last placed it
};

// What a graphic draws into: the list, the fonts, the clip and the press tint.
struct UiDrawContext {
    DrawList2D& list;
    FontLibrary* fonts;
    Renderer* renderer;
    Rect clip;  // w == 0: none
    Color tint = Color::white();
    bool pressed = false;  // a button on the object being drawn is held down
};

inline Color tinted(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Something drawn, which may catch fingers.
class Graphic : public UiElement {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    static void describe(Describe<Graphic>& d);
    virtual void draw(UiDrawContext& ctx) = 0;
};

// One finger as a control sees it.
struct PointerEvent {
    int id = 0;        // touch id (the mouse is kMouseTouchId; scripted presses have their own)
    Vec2 position{0};  // pixels
    Vec2 delta{0};     // since the previous event for this finger, pixels
    Vec2 pressPosition{0};
    bool inside = false;  // over this control's rect right now
};

// Something that answers fingers and named keys.
class PointerTarget : public UiElement {
public:
    bool interactable = true;
    // Named buttons of the bindings file that press this control like a finger ("Fire1").
    std::vector<std::string> keys;

    static void describe(Describe<PointerTarget>& d);

    virtual void pointerDown(const PointerEvent&) {}
    virtual void pointerMove(const PointerEvent&) {}  // the owning finger moved
    virtual void pointerUp(const PointerEvent&) {}    // the owning finger lifted (inside or not)
    // Once per frame after the fingers were routed, with whether any finger owns the control.
    virtual void afterPointers(bool /*held*/) {}
    // A named key of `keys` went down / up (desktop and gamepad play).
    virtual void keyDown() {}
    virtual void keyUp() {}
    // Multiplies the colour of the graphics on the same object (a held button darkens).
    virtual Color drawTint() const { return Color::white(); }
    // Whether the control answers fingers right now.
    bool acceptsPointers() const { return interactable && isActiveAndEnabled(); }

    int pointerCount() const { return pointers_; }

private:
    friend class UiSystem;
    int pointers_ = 0;      // fingers that own this control
    bool keyHeld_ = false;  // pressed through `keys`
};

}  // namespace sl
