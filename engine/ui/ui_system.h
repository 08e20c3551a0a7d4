// The interface service: lays out every canvas, routes fingers to the controls under them,
// presses controls from named keys, draws the widgets into the renderer's 2-D list and runs the
// immediate-mode overlay pass (components overriding onOverlay) after them.
//
// Frame order. beginFrame (after Input): layout, then fingers and keys are delivered, so the
// values the controls write are there before any component's update. lateFrame (before the
// renderer): layout again (update may have moved things), widgets in draw order, then the
// overlay pass on top.
//
// Draw order: canvases by ascending sortOrder, each depth first in hierarchy order (a parent
// under its children, earlier siblings under later ones). Hit-testing runs the other way, with
// the overlay's buttons above every canvas.
//
// Headless: touches come from the Input service (or injectTouch when there is none) and the
// screen size from the renderer; with no renderer at all it is 1920 x 1080.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/draw2d.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_layout.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sl {

class Button;
class Canvas;
class FocusNavigator;
class Joystick;
class Graphic;
class PointerTarget;
class Renderer;
class ScrollView;
class UiElement;
class UiRect;

// Lays out, routes fingers and keys to, and draws every canvas; runs the overlay pass.
class UiSystem final : public System {
public:
    static constexpr int kPriority = 900;             // late step before the renderer (1000), begin after Input (-1000)
    static constexpr int kScriptTouchBase = 1 << 20;  // touch ids of scripted presses start here

    explicit UiSystem(std::string fontsDir);
    ~UiSystem() override;

    static UiSystem* of(const Engine& engine) { return engine.service<UiSystem>(); }

    int priority() const override { return kPriority; }
    void beginFrame(Engine& engine) override;
    void lateFrame(Engine& engine) override;

    // --- screen ---
    Vec2 screenSize() const { return screen_; }
    // The part of the screen clear of a camera cut-out (pixels), where objects with
    // UiRect::safeArea are laid out: the platform's insets once set, else the shape's default.
    Rect safeArea() const;
    void setSafeInsets(const SafeInsets& s) {
        safeInsets_ = s;
        platformInsets_ = true;
    }
    // Set by the application while the desktop cursor is captured for mouse look.
    void setCursorCaptured(bool on) { cursorCaptured_ = on; }
    bool cursorCaptured() const { return cursorCaptured_; }

    // --- fingers ---
    // Queues a touch for the next frame, through Input when it is installed.
    void injectTouch(int id, TouchPhase phase, Vec2 position);
    // The control that a finger landing at `p` would go to (null: none, or blocked).
    PointerTarget* targetAt(Vec2 p);
    // The top-most raycast target at `p` (what a finger there touches), or null.
    Object* topObjectAt(Vec2 p);
    // A finger at `p` lands on the overlay or on a widget rather than the game world.
    bool overInterface(Vec2 p);
    // The overlay took fingers at `p` in its latest pass (a button or a block).
    bool overlayCovers(Vec2 p) const;

    // Lays out every canvas now (done twice a frame anyway; tests and scripts call it).
    void layout();
    uint64_t layoutPass() const { return pass_; }

    FontLibrary& fonts() { return *fonts_; }

    // Arrow-key / D-pad focus on screens without game controls (see focus_nav.h).
    FocusNavigator& focus() { return *focus_; }

    // --- registry kept by Canvas ---
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    // --- registry kept by the widgets themselves (woken / destroyed) ---
    void addWidget(Component& c);
    void removeWidget(Component& c);
    // Calls `f(button, stick)` for each button or stick among an object's widgets, in
    // component order (one of the two is null), from the kinds found when they joined.
    template <class F>
    void forEachControl(const Object* o, F&& f) const {
        if (const Widgets* w = widgetsOf(o))
            for (const Widget& k : w->list)
                if (k.button || k.stick) f(k.button, k.stick);
    }

    // --- the overlay pass (see overlay.h) ---
    struct OverlayRelease {
        Vec2 press, release;
    };
    DrawList2D* overlayList();
    void overlayBlock(const Rect& r);
    bool overlayTapped(const Rect& r) const;
    bool overlayHeld(const Rect& r) const;
    void overlayLabel(const Rect& r, std::string_view text, float size, Color color, TextAlign align);

private:
    // One interface component of an object, with its kind worked out once when it joined.
    struct Widget {
        UiElement* element = nullptr;  // null: left since the last layout pass
        Graphic* graphic = nullptr;
        PointerTarget* pointer = nullptr;
        ScrollView* scroll = nullptr;
        Button* button = nullptr;
        Joystick* stick = nullptr;
    };
    // The interface components of one object, in component order.
    struct Widgets {
        UiRect* rect = nullptr;
        Canvas* canvas = nullptr;
        ScrollView* scroll = nullptr;
        std::vector<Widget> list;
        bool holes = false;
    };
    struct Entry {
        Object* object;
        const Widgets* widgets;  // null: a plain object inside the interface
        Rect rect;
        Rect clip;
        bool hittable;
    };
    struct Capture {
        int id = 0;
        Handle target;  // the PointerTarget that owns the finger; empty: blocked or overlay
        bool overlay = false;
        Vec2 last{0}, press{0};
        bool live = false;
    };

    void visit(Object* o, const Rect& parent, float scale, Rect clip, const Object* scrollView, bool canvasRoot);
    void routeTouch(const Touch& t);
    void deliverKeys(Engine& engine);
    void releaseLost();
    Capture* findCapture(int id);
    Capture* newCapture(int id);
    Vec2 toPixels(Vec2 windowPos) const;
    void refreshScreen();
    const Widgets* widgetsOf(const Object* o) const;
    void tidyWidgets();

    Engine* engine_ = nullptr;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<FocusNavigator> focus_;
    std::vector<Object*> laidOut_;  // this frame's laid-out objects, for the focus
    Vec2 screen_{1920, 1080};
    SafeInsets safeInsets_;
    bool platformInsets_ = false;
    bool cursorCaptured_ = false;
    uint64_t pass_ = 0;
    uint64_t canvasOrder_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;
    std::vector<Entry> entries_;
    std::unordered_map<const Object*, Widgets> widgets_;
    std::vector<const Object*> untidy_;  // records with holes, mended at the next layout pass
    std::vector<Capture> captures_;
    std::vector<Touch> injected_, injectedNext_;
    std::vector<Handle> keyHeld_;  // controls pressed through their keys
    // Overlay: rects that took fingers last frame, fingers on it, taps completed this frame.
    std::vector<Rect> overlayRects_, overlayRectsNext_;
    std::vector<OverlayRelease> overlayReleases_;
    std::vector<GlyphQuad> scratchQuads_;
    DrawList2D* overlayTarget_ = nullptr;
    friend UiSystem& installUi(Engine&);
};

// Creates the interface service (fonts from assets/fonts) and hooks it into the loop; the
// renderer and Input, when wanted, are installed by the caller. Returns it.
UiSystem& installUi(Engine& engine);
void uninstallUi(Engine& engine);

// Canvas, UiRect, Text, Image, Button, HoldButton, ScrollView, Joystick, TouchPad.
void registerUiComponents();

}  // namespace sl
