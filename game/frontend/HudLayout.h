// Where the mission's touch controls sit: the scene's own placement, or the one the player
// arranged in the control editor, kept per screen shape (a 20:9 phone and a 16:9 one each have
// their own), mirrored for left-handed play. The readouts (ammunition, health, kills, the map)
// change sides with the controls, so the ammunition stays by the thumb that fires. A stored layout that cannot be read,
// leaves the screen or lets two controls overlap is set aside for the scene's own, with one log line.
//
// Controls are moved, never rebound: scripted sessions and the autopilot press them by what
// they are bound to, wherever they are.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw2d.h"
#include "engine/ui/widget.h"

#include <optional>
#include <string>
#include <vector>

namespace sl {

class Store;

class HudLayout final : public Component {
    SL_COMPONENT(HudLayout)
public:
    std::vector<ObjectRef> controls;  // every movable control (stick, look area, buttons)
    ObjectRef lookArea;               // the look pad: buttons may sit on it, the stick may not
    ObjectRef stick;
    std::vector<ObjectRef> readouts;  // not movable, mirrored with the controls

    // Fractions of the HUD's own rect (the screen's safe area: clear of a camera cut-out),
    // origin top left.
    using Layout = std::vector<Rect>;
    static constexpr float kMargin = 0.01f;    // safe bounds: this far inside every edge
    static constexpr float kMinSize = 0.045f;  // of the screen's height: still big enough to hit
    static constexpr float kMaxSize = 0.6f;

    static void describe(Describe<HudLayout>& d);
    void update() override;

    // Layout of the scene (as it was laid out first) and as shown now.
    const Layout& defaults() const { return defaults_; }
    const Layout& current() const { return current_; }
    bool ready() const { return !defaults_.empty(); }
    // The HUD's rect in screen pixels, which the fractions are of.
    const Rect& frame() const { return frame_; }
    Rect toPixels(const Rect& f) const {
        return {frame_.x + f.x * frame_.w, frame_.y + f.y * frame_.h, f.w * frame_.w, f.h * frame_.h};
    }
    Vec2 toFraction(Vec2 p) const { return {(p.x - frame_.x) / frame_.w, (p.y - frame_.y) / frame_.h}; }
    int indexOf(const Object* control) const;
    bool isLookArea(int i) const;
    bool isStick(int i) const;

    // Whether control `i` may take `r`: inside the safe bounds, not too small or large, and
    // clear of every other control (the look area only has to stay clear of the stick).
    bool allowed(int i, const Rect& r, const Layout& l) const;
    bool valid(const Layout& l) const;
    // Moves control `i` (fractions of the screen) and shows it; false, nothing changed, when
    // the place is not allowed.
    bool place(int i, const Rect& r);
    // Stores the layout shown now for this screen shape, and flushes.
    void save(Store& s) const;
    // Back to the scene's own placement; the stored layout for this shape is removed.
    void reset(Store& s);

    // "settings.layout.<shape>.<control>", the shape as width/height x 100 ("222" for 20:9).
    static std::string key(Vec2 screen, const std::string& control);
    static std::string encode(const Rect& r);
    static std::optional<Rect> decode(const std::string& s);

private:
    // A readout's placement as the scene has it.
    struct Readout {
        Vec2 anchorMin, anchorMax, pivot, offset;
        int align = -1;  // its text's alignment, -1 without a text
    };
    void capture(Vec2 screen);
    void showReadouts();
    std::vector<Readout> readoutDefaults_;
    void load(const Store& s);
    void show();
    Rect mirrored(const Rect& r) const;
    Layout defaults_, current_;
    Vec2 screen_{0, 0};
    Rect frame_{0, 0, 1, 1};
    float scale_ = 1;  // pixels per canvas unit
    bool leftHanded_ = false;
};

// The control editor over the mission's HUD: a finger (or the mouse) drags a control to move it
// or drags its lower right corner to resize it, inside the safe bounds and never onto another
// control; each change is stored at once. Opened from the settings screen of the pause screen.
class ControlEditor final : public PointerTarget {
    SL_COMPONENT(ControlEditor)
public:
    ObjectRef settingsPanel;  // hidden while editing, shown again after
    Color outline{0.98f, 0.82f, 0.3f, 1};
    Color selected{0.4f, 0.9f, 0.4f, 1};

    static void describe(Describe<ControlEditor>& d);
    void onOverlay() override;

    void EditPressed();
    void DonePressed();
    void ResetPressed();
    bool editing() const { return editing_; }

    // One drag of the editor, in screen pixels.
    void grab(Vec2 p);
    void drag(Vec2 p);
    void release();
    void pointerDown(const PointerEvent& e) override { grab(e.position); }
    void pointerMove(const PointerEvent& e) override { drag(e.position); }
    void pointerUp(const PointerEvent&) override { release(); }

private:
    HudLayout* layout() const;
    void setEditing(bool on);
    bool editing_ = false;
    int dragging_ = -1;
    bool resizing_ = false;
    Vec2 grab_{0, 0};
    Rect start_;
};

}  // namespace sl
