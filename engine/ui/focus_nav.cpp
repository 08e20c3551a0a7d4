/*
 * Keeps a keyboard or pad focus on one of the buttons that can be reached on screen. Each step()
 * rebuilds the candidate list from the laid-out objects, releases a held button whose key is up,
 * checks the focus against the new list and only then reads the keys, so they act on this frame's
 * screen. Buttons are remembered between calls as handles in focus_ and pressed_, not as pointers.
 * draw() shows the state that the last step() left.
 */
#include "engine/ui/focus_nav.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sl {

namespace {

Button* buttonOf(Handle h) { return static_cast<Button*>(static_cast<Component*>(handles::get(h))); }
Vec2 centreOf(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// Reachable as a finger would find it: laid out, answering, on top at its centre.
bool reachable(UiSystem& ui, PointerTarget& pt) {
    if (!pt.acceptsPointers() || !pt.onScreen()) return false;
    const Rect& r = pt.screenRect();
    if (r.w <= 0 || r.h <= 0) return false;
    const Vec2 c = centreOf(r);
    return !ui.overlayCovers(c) && ui.targetAt(c) == &pt;
}

}  // namespace

// focus_ is kept while navigation is off, so the same button regains the ring if it is a candidate
// when navigation returns.
Button* FocusNavigator::focused() const { return active_ ? buttonOf(focus_) : nullptr; }

void FocusNavigator::gather(UiSystem& ui, const std::vector<Object*>& laidOut) {
    candidates_.clear();
    active_ = false;
    bool gameControls = false;
    for (Object* o : laidOut)
        ui.forEachControl(o, [&](Button* b, Joystick* stick) {
            if (stick && reachable(ui, *stick)) gameControls = true;
            if (b && b->clicks() && reachable(ui, *b)) candidates_.push_back(b->handle());
        });
    // Tested after the loop because a stick may come after buttons already collected.
    if (gameControls) candidates_.clear();
    active_ = !candidates_.empty();
}

Button* FocusNavigator::pickDefault() const {
    Button* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (Handle h : candidates_) {
        Button* b = buttonOf(h);
        if (std::find(b->keys.begin(), b->keys.end(), submit) != b->keys.end()) return b;
        const Vec2 d = centreOf(b->screenRect()) - screen_ * 0.5f;
        const float dist = d.x * d.x + d.y * d.y;
        if (dist < bestDist) {
            bestDist = dist;
            best = b;
        }
    }
    return best;
}

void FocusNavigator::move(Vec2 dir) {
    Button* from = focused();
    if (!from) return;
    const Vec2 c = centreOf(from->screenRect());
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Handle h : candidates_) {
        Button* b = buttonOf(h);
        if (b == from) continue;
        const Vec2 d = centreOf(b->screenRect()) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        // Skips buttons behind, level with or within a pixel of the current one along dir.
        if (along <= 1.0f) continue;
        // Off-line buttons count double, so a row or a column is walked before a diagonal.
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Going right, a button at (100, 0) from here scores 100 and one at (60, 40) scores 60 +
        // 80 = 140, so the first wins.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best) {
        focus_ = best->handle();
        moved_ = true;
    }
}

void FocusNavigator::step(UiSystem& ui, Input* in, const std::vector<Object*>& laidOut) {
    screen_ = ui.screenSize();
    gather(ui, laidOut);
    // Comes before the active_ test below, or a button held while its screen closes would miss its
    // keyUp().
    if (Button* held = buttonOf(pressed_); held && (!active_ || !in || !in->button(submit))) {
        // Let go of a pressed button once the key is up (or the screen changed under it).
        pressed_ = {};
        held->keyUp();
    }
    if (!active_) return;
    // Until the player moves it, the focus follows the screen's default, which may only appear
    // once the screen's buttons have popped in.
    const bool lost = std::find(candidates_.begin(), candidates_.end(), focus_) == candidates_.end();
    if (lost) moved_ = false;
    if (lost || !moved_) {
        Button* b = pickDefault();
        focus_ = b ? b->handle() : Handle{};
    }
    if (!in) return;
    auto went = [in](const std::string& n) { return in->hasButton(n) && in->buttonDown(n); };
    auto go = [this](Vec2 dir) {
        // The focused button gets the direction first; if navigate() returns true the focus does
        // not move.
        if (Button* b = focused(); b && b->navigate(dir)) return;
        move(dir);
    };
    if (went(up)) go({0, -1});
    if (went(down)) go({0, 1});
    if (went(left)) go({-1, 0});
    if (went(right)) go({1, 0});
    // Runs after the moves, so a direction and submit in one frame press the newly focused button.
    if (went(submit) && !buttonOf(pressed_)) {
        if (Button* b = focused()) {
            pressed_ = b->handle();
            b->keyDown();
        }
    }
}

void FocusNavigator::draw(DrawList2D& list) const {
    const Button* b = focused();
    if (!b) return;
    const Rect& r = b->screenRect();
    const float w = ringWidth;
    // The top and bottom bars take the corners and the side bars span only r.h, so a translucent
    // ringColor does not overlap itself.
    list.rect({r.x - w, r.y - w, r.w + 2 * w, w}, ringColor);
    list.rect({r.x - w, r.y + r.h, r.w + 2 * w, w}, ringColor);
    list.rect({r.x - w, r.y, w, r.h}, ringColor);
    list.rect({r.x + r.w, r.y, w, r.h}, ringColor);
}

}  // namespace sl
