/*
 * Places the touch controls of the HUD and lets the player move and resize them. Each control is a
 * rectangle in fractions of the HUD's frame; capture works out the scene's own placement, load
 * lays the stored one over it, and show turns the result into anchors. Rectangles are kept in
 * right-handed form and mirrored only for showing, drawing and hit tests. The editor turns pointer
 * movement into proposed rectangles, which place accepts or refuses, and letting go saves them.
 */
#include "game/frontend/HudLayout.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/overlay.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/GameSettings.h"
#include "game/mission/LevelCompleted.h"
#include "game/mission/MainGameUIManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sl {

namespace {

// The comparisons are strict, so rectangles that just touch, one ending at 0.2 and the other
// starting there, do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TextAlign mirroredAlign(TextAlign a) {
    switch (a) {
        case TextAlign::TopLeft:
            return TextAlign::TopRight;
        case TextAlign::TopRight:
            return TextAlign::TopLeft;
        case TextAlign::Left:
            return TextAlign::Right;
        case TextAlign::Right:
            return TextAlign::Left;
        case TextAlign::BottomLeft:
            return TextAlign::BottomRight;
        case TextAlign::BottomRight:
            return TextAlign::BottomLeft;
        // An alignment without a listed counterpart stays as it is.
        default:
            return a;
    }
}

}  // namespace

// ------------------------------------------------------------------ layout

void HudLayout::describe(Describe<HudLayout>& d) {
    d.SL_FIELD(controls).SL_FIELD(lookArea).SL_FIELD(stick).SL_FIELD(readouts);
}

// Layouts belong to a screen shape, not a resolution: 1920x1080 and 1280x720 both give 178, while
// 2400x1080 gives 222. The control's object name is part of the key, so renaming the object leaves
// its stored place behind.
std::string HudLayout::key(Vec2 screen, const std::string& control) {
    const int shape = screen.y > 0 ? int(std::lround(screen.x / screen.y * 100)) : 0;
    return fmt::format("settings.layout.{}.{}", shape, control);
}

// Four decimals can shift a right edge, x + w, by up to 0.0001, which is the slack that allowed
// gives at the margins.
std::string HudLayout::encode(const Rect& r) { return fmt::format("{:.4f} {:.4f} {:.4f} {:.4f}", r.x, r.y, r.w, r.h); }

std::optional<Rect> HudLayout::decode(const std::string& s) {
    Rect r;
    char tail = 0;
    // The extra character catches trailing text: four clean numbers return 4, a fifth item returns
    // 5, and a cut-off string returns less.
    if (std::sscanf(s.c_str(), "%f %f %f %f %c", &r.x, &r.y, &r.w, &r.h, &tail) != 4) return std::nullopt;
    // The %f conversion also accepts "nan" and "inf", which would slip through later comparisons
    // or spoil the anchors.
    for (float v : {r.x, r.y, r.w, r.h})
        if (!std::isfinite(v)) return std::nullopt;
    return r;
}

int HudLayout::indexOf(const Object* control) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].get() == control) return int(i);
    return -1;
}

bool HudLayout::isLookArea(int i) const { return i >= 0 && controls[size_t(i)].get() == lookArea.get(); }
bool HudLayout::isStick(int i) const { return i >= 0 && controls[size_t(i)].get() == stick.get(); }

// Tests the edges, then the size, then overlap with the other rectangles in l. Entry i of l is
// skipped, so r may be a new place for a control that is still listed at its old one.
bool HudLayout::allowed(int i, const Rect& r, const Layout& l) const {
    // The look area is a surface, not a control: it may reach the screen's edges.
    const float m = isLookArea(i) ? 0.0f : kMargin;
    if (r.x < m - 1e-4f || r.y < m - 1e-4f || r.x + r.w > 1 - m + 1e-4f || r.y + r.h > 1 - m + 1e-4f) return false;
    // Width and height are fractions of different lengths. On a 2000x1000 frame a width of 0.1
    // times the aspect of 2 is 0.2 heights, so it is square with a height of 0.2.
    const float aspect = frame_.h > 0 ? frame_.w / frame_.h : 1.0f;
    const float shortSide = std::min(r.w * aspect, r.h);  // in HUD heights
    if (!isLookArea(i) && (shortSide < kMinSize || std::max(r.w * aspect, r.h) > kMaxSize)) return false;
    for (size_t j = 0; j < l.size(); ++j) {
        if (int(j) == i) continue;
        const bool lookPair = isLookArea(i) || isLookArea(int(j));
        const bool stickPair = isStick(i) || isStick(int(j));
        // The stick is the exception: a pair of look area and stick goes on to the overlap test,
        // so a touch cannot belong to both.
        if (lookPair && !stickPair) continue;  // buttons sit on the look area by design
        if (overlaps(r, l[j])) return false;
    }
    return true;
}

bool HudLayout::valid(const Layout& l) const {
    // The sizes must match first, because allowed uses the same index for the controls and for the
    // layout.
    if (l.size() != controls.size()) return false;
    for (size_t i = 0; i < l.size(); ++i)
        if (!allowed(int(i), l[i], l)) return false;
    return true;
}

// Waits until there is a screen size and each listed control has a UiRect, then captures and
// loads. After that it acts only when the screen size or the handedness changes.
void HudLayout::update() {
    const UiSystem* ui = UiSystem::of(engine());
    if (!ui) return;
    const Vec2 screen = ui->screenSize();
    if (!ready()) {
        if (screen.x <= 0 || screen.y <= 0) return;
        for (const ObjectRef& c : controls)
            if (!c || !c->getComponent<UiRect>()) {
                // This check comes round again on each update until it passes, so the warning is
                // logged once.
                log::once("HudLayout.controls", log::Level::Warn,
                          "HudLayout: a listed control is missing or has no UiRect; the layout is left alone");
                return;
            }
        capture(screen);
        load(store());
        return;
    }
    const bool left = GameSettings::current().leftHanded;
    if (screen != screen_) {
        capture(screen);  // another shape has a layout of its own
        load(store());
    } else if (left != leftHanded_) {
        // The defaults do not depend on the hand, so no new capture is needed; load takes over the
        // new value and shows the layout again.
        load(store());
    }
}

// Has to run before load, which starts from defaults_ and builds its keys from screen_.
void HudLayout::capture(Vec2 screen) {
    screen_ = screen;
    defaults_.clear();
    // The scene's own placement, worked out as the layout pass does (the HUD fills the screen,
    // or its safe area), so controls hidden just now (the scope button) have theirs too.
    const Canvas* canvas = object().getComponentInParent<Canvas>();
    const float scale = canvas ? canvas->scaleFor(screen) : 1.0f;
    const UiRect* own = object().getComponent<UiRect>();
    const UiSystem* ui = UiSystem::of(engine());
    frame_ = own && own->safeArea && ui ? ui->safeArea() : Rect{0, 0, screen.x, screen.y};
    scale_ = scale;
    for (const ObjectRef& c : controls) {
        const Rect p = c->getComponent<UiRect>()->layout().resolve(frame_, scale);
        // Taken relative to the frame: with a frame starting at 100 and 2000 wide, a control at
        // 300 gets x = 0.1.
        defaults_.push_back({(p.x - frame_.x) / frame_.w, (p.y - frame_.y) / frame_.h, p.w / frame_.w, p.h / frame_.h});
    }
    readoutDefaults_.clear();
    for (const ObjectRef& o : readouts) {
        // An entry is added even for a missing readout, so that indexes match those of readouts.
        // An align of -1 marks one without text.
        Readout d;
        if (const UiRect* u = o ? o->getComponent<UiRect>() : nullptr)
            d = {u->anchorMin, u->anchorMax, u->pivot, u->offset, -1};
        if (const Text* t = o ? o->getComponent<Text>() : nullptr) d.align = int(t->alignment);
        readoutDefaults_.push_back(d);
    }
}

// Starts from the captured values each time, so switching hands back and forth does not mirror a
// readout that is already mirrored.
void HudLayout::showReadouts() {
    for (size_t i = 0; i < readouts.size() && i < readoutDefaults_.size(); ++i) {
        Object* o = readouts[i].get();
        UiRect* u = o ? o->getComponent<UiRect>() : nullptr;
        if (!u) continue;
        const Readout& d = readoutDefaults_[i];
        u->anchorMin = d.anchorMin;
        u->anchorMax = d.anchorMax;
        u->pivot = d.pivot;
        u->offset = d.offset;
        if (leftHanded_) {
            // Mirroring swaps the two ends: anchors 0.1 to 0.3 become 0.7 to 0.9, so the lower one
            // comes from the old upper one.
            u->anchorMin.x = 1 - d.anchorMax.x;
            u->anchorMax.x = 1 - d.anchorMin.x;
            u->pivot.x = 1 - d.pivot.x;
            u->offset.x = -d.offset.x;
        }
        if (Text* t = o->getComponent<Text>(); t && d.align >= 0)
            t->alignment = leftHanded_ ? mirroredAlign(TextAlign(d.align)) : TextAlign(d.align);
    }
}

// A control without a stored place keeps its default beside the stored ones. The stored set stands
// or falls as a whole, because whether a rectangle fits depends on where the others are.
void HudLayout::load(const Store& s) {
    leftHanded_ = GameSettings::current().leftHanded;
    Layout l = defaults_;
    bool stored = false, bad = false;
    for (size_t i = 0; i < controls.size(); ++i) {
        const std::string k = key(screen_, controls[i]->name());
        if (!s.has(k)) continue;
        stored = true;
        if (auto r = decode(s.getString(k))) {
            l[i] = *r;
        } else {
            bad = true;
        }
    }
    // With nothing stored the rules are not applied, so the scene's own placement is used even
    // where it would not pass them.
    if (stored && (bad || !valid(l))) {
        log::warnf("HudLayout: the stored control layout for this screen is damaged; using the default layout");
        l = defaults_;
    }
    current_ = l;
    show();
}

// A rectangle at 0.1 and 0.2 wide moves to 0.7. Mirroring twice gives the first rectangle back.
Rect HudLayout::mirrored(const Rect& r) const { return {1 - r.x - r.w, r.y, r.w, r.h}; }

void HudLayout::show() {
    for (size_t i = 0; i < controls.size(); ++i) {
        UiRect* u = controls[i] ? controls[i]->getComponent<UiRect>() : nullptr;
        if (!u) continue;
        const Rect r = leftHanded_ ? mirrored(current_[i]) : current_[i];
        // The anchors carry the whole rectangle, hence the zero size and offset below; the control
        // then scales with its frame.
        u->anchorMin = {r.x, r.y};
        u->anchorMax = {r.x + r.w, r.y + r.h};
        u->size = {0, 0};
        u->offset = {0, 0};
        u->pivot = {0.5f, 0.5f};
        if (isLookArea(int(i)) && scale_ > 0) {
            // The look pad is a surface, not a button: where it meets the safe area's edge it
            // runs on to the screen's, so a thumb by the cut-out still looks.
            const float left = r.x <= 1e-3f ? frame_.x / scale_ : 0.0f;
            // Pixels are divided by the canvas scale because size and offset are in layout units.
            const float right = r.x + r.w >= 1 - 1e-3f ? (screen_.x - frame_.x - frame_.w) / scale_ : 0.0f;
            const float top = r.y <= 1e-3f ? frame_.y / scale_ : 0.0f;
            const float bottom = r.y + r.h >= 1 - 1e-3f ? (screen_.y - frame_.y - frame_.h) / scale_ : 0.0f;
            u->size = {left + right, top + bottom};
            // With the pivot in the centre, growth spreads to both sides and the offset moves it
            // back: 40 on the left and 0 on the right give a size of 40 and an offset of -20, so
            // the right edge stays put.
            u->offset = {(right - left) / 2, (bottom - top) / 2};
        }
    }
    showReadouts();
}

// Expects an unmirrored rectangle. A refusal changes nothing, and an accepted place is shown at
// once but not stored until save.
bool HudLayout::place(int i, const Rect& r) {
    if (i < 0 || size_t(i) >= current_.size() || !allowed(i, r, current_)) return false;
    current_[size_t(i)] = r;
    show();
    return true;
}

// Stores all controls, not just the one moved, so later changes to the scene's defaults do not
// shift a saved layout.
void HudLayout::save(Store& s) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]) s.setString(key(screen_, controls[i]->name()), encode(current_[i]));
    s.flush();
}

// Clears the keys of the current screen shape; layouts saved for other shapes remain.
void HudLayout::reset(Store& s) {
    for (const ObjectRef& c : controls)
        if (c) s.remove(key(screen_, c->name()));
    s.flush();
    current_ = defaults_;
    show();
}

// ------------------------------------------------------------------ editor

void ControlEditor::describe(Describe<ControlEditor>& d) {
    d.base<PointerTarget>();
    d.SL_FIELD(settingsPanel).SL_FIELD(outline).SL_FIELD(selected);
    d.op("EditPressed", &ControlEditor::EditPressed)
        .op("DonePressed", &ControlEditor::DonePressed)
        .op("ResetPressed", &ControlEditor::ResetPressed);
}

// Looked up on each call instead of being kept, so callers must handle null when the scene has no
// layout.
HudLayout* ControlEditor::layout() const { return engine().findOfType<HudLayout>(); }

// The editor's own object is active while editing, and the settings panel and the pause screen are
// switched the opposite way.
void ControlEditor::setEditing(bool on) {
    editing_ = on;
    // A drag in progress is dropped here without being saved, and a later release finds nothing to
    // do.
    dragging_ = -1;
    object().setActive(on);
    if (Object* o = settingsPanel.get()) o->setActive(!on);
    // The pause screen would hide the controls being arranged.
    if (MainGameUIManager* m = MainGameUIManager::instance.get())
        if (Object* p = m->pauseCanvas.get()) p->setActive(!on);
}

void ControlEditor::EditPressed() {
    LevelCompleted::clickSound();
    HudLayout* l = layout();
    // Without a captured layout there is nothing to arrange, so the settings panel stays open.
    if (!l || !l->ready()) return;
    setEditing(true);
}

// Nothing is saved here because release already stores the layout after each drag.
void ControlEditor::DonePressed() {
    LevelCompleted::clickSound();
    setEditing(false);
}

void ControlEditor::ResetPressed() {
    LevelCompleted::clickSound();
    if (HudLayout* l = layout()) l->reset(store());
}

void ControlEditor::grab(Vec2 p) {
    HudLayout* l = layout();
    const UiSystem* ui = UiSystem::of(engine());
    dragging_ = -1;
    if (!l || !l->ready() || !ui) return;
    const Vec2 f = l->toFraction(p);
    const bool left = GameSettings::current().leftHanded;
    // Buttons before the look area they sit on.
    for (int pass = 0; pass < 2 && dragging_ < 0; ++pass)
        for (size_t i = 0; i < l->current().size(); ++i) {
            // The first pass takes everything but the look area, the second only the look area.
            if (l->isLookArea(int(i)) != (pass == 1)) continue;
            Rect r = l->current()[i];
            // Mirrored for the hit test so that it matches what the player sees; start_ below
            // keeps the stored form.
            if (left) r = {1 - r.x - r.w, r.y, r.w, r.h};
            if (!r.contains(f)) continue;
            dragging_ = int(i);
            start_ = l->current()[i];
            grab_ = f;
            // The lower right quarter is the resize handle.
            resizing_ = f.x > r.x + r.w * 0.72f && f.y > r.y + r.h * 0.72f;
            // The first match in list order wins, and the outer loop stops because dragging_ is
            // now set.
            break;
        }
}

void ControlEditor::drag(Vec2 p) {
    HudLayout* l = layout();
    const UiSystem* ui = UiSystem::of(engine());
    if (dragging_ < 0 || !l || !ui) return;
    const Vec2 f = l->toFraction(p);
    Vec2 d{f.x - grab_.x, f.y - grab_.y};
    if (GameSettings::current().leftHanded) d.x = -d.x;  // stored unmirrored
    // Each move is worked out from where the drag began, not from the last accepted place, so
    // after refused positions the control catches up with the pointer.
    Rect r = start_;
    if (resizing_) {
        // Uniform: a round button stays round.
        const float k = std::max(0.2f, 1 + std::max(d.x / start_.w, d.y / start_.h));
        // The larger relative change sets the scale: a control 0.1 by 0.2 dragged by 0.02 and 0.01
        // gives max(0.2, 0.05), so k is 1.2 and the size 0.12 by 0.24. The floor of 0.2 keeps the
        // size from reaching zero or turning negative.
        r.w = start_.w * k;
        r.h = start_.h * k;
    } else {
        r.x += d.x;
        r.y += d.y;
        // Pushed against an edge, a control slides along it instead of stopping.
        r.x = std::clamp(r.x, HudLayout::kMargin, 1 - HudLayout::kMargin - r.w);
        r.y = std::clamp(r.y, HudLayout::kMargin, 1 - HudLayout::kMargin - r.h);
    }
    l->place(dragging_, r);  // refused places leave it where it last fitted
}

// Saving on letting go, not during the drag, means one flush for each drag.
void ControlEditor::release() {
    HudLayout* l = layout();
    if (dragging_ >= 0 && l) l->save(store());
    dragging_ = -1;
}

void ControlEditor::onOverlay() {
    HudLayout* l = layout();
    if (!editing_ || !l || !l->ready()) return;
    const bool left = GameSettings::current().leftHanded;
    for (size_t i = 0; i < l->current().size(); ++i) {
        Rect f = l->current()[i];
        if (left) f = {1 - f.x - f.w, f.y, f.w, f.h};
        const Rect r = l->toPixels(f);
        const Color c = int(i) == dragging_ ? selected : outline;
        // A control that shows only at times (the scope, the carry buttons) is named where it
        // will appear, so the player can place it too.
        if (Object* o = l->controls[i].get(); o && !o->activeSelf()) {
            Overlay::rect(r, {0, 0, 0, 0.45f});
            // The caption comes from a child named "Label"; without one, the control gets just the
            // dark fill and its outline.
            const Object* caption = o->findChild("Label");
            const Text* t = caption ? caption->getComponent<Text>() : nullptr;
            // Text is 22% of the control's height but at least 16: a height of 100 gives 22, a
            // height of 60 gives 16.
            if (t) Overlay::label(r, t->text(), std::max(16.0f, r.h * 0.22f), c);
        }
        const float w = l->isLookArea(int(i)) ? 2.0f : 4.0f;
        // The four strips lie inside the rectangle, so the outline shows the exact area the
        // control takes up.
        Overlay::rect({r.x, r.y, r.w, w}, c);
        Overlay::rect({r.x, r.y + r.h - w, r.w, w}, c);
        Overlay::rect({r.x, r.y, w, r.h}, c);
        Overlay::rect({r.x + r.w - w, r.y, w, r.h}, c);
        // The mark is a fixed 18 pixels, while grab accepts the last 28% of the width and height
        // as the handle. The look area gets no mark.
        if (!l->isLookArea(int(i))) Overlay::rect({r.x + r.w - 18, r.y + r.h - 18, 18, 18}, c);  // resize handle
    }
}

}  // namespace sl
