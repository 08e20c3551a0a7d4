/*
 * Runs the interface twice a frame. beginFrame lays out the widgets, routes touches to the
 * controls they pressed, then steps the focus and delivers keys; lateFrame lays out again, draws,
 * and runs the overlay pass. Both work on entries_, a flat list in drawing order that layout()
 * rebuilds, so hit-testing simply walks it backwards. A capture ties each finger to what it
 * pressed until it lifts. Overlay rects gathered in one frame decide which touches are blocked in
 * the next.
 */
#include "engine/ui/ui_system.h"

#include "engine/content/content.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_nav.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/layout.h"
#include "engine/ui/minimap.h"
#include "engine/ui/scope_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/star_shape.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_pad.h"

#include <algorithm>

namespace sl {
namespace {

// A width of 0 or less means "no clip", so the other rect is returned whole. Rects at 0..100 and
// 150..250 do not meet and give a sliver at 150.
Rect intersect(const Rect& a, const Rect& b) {
    if (a.w <= 0) return b;
    if (b.w <= 0) return a;
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // A clip that collapsed still has to clip everything: keep it 1e-3 wide, off nothing.
    return {x0, y0, std::max(x1 - x0, 1e-3f), std::max(y1 - y0, 0.0f)};
}

// Only when a widget joins: the frame itself reads the kinds worked out here.
template <class T>
T* as(Component* c) {
    return dynamic_cast<T*>(c);
}

}  // namespace

UiSystem::UiSystem(std::string fontsDir)
    : fonts_(std::make_unique<FontLibrary>(fontsDir)), focus_(std::make_unique<FocusNavigator>()) {
    entries_.reserve(256);
    laidOut_.reserve(256);
    captures_.reserve(16);
    injected_.reserve(16);
    injectedNext_.reserve(16);
    overlayRects_.reserve(16);
    overlayRectsNext_.reserve(16);
    overlayReleases_.reserve(8);
}

UiSystem::~UiSystem() = default;

// --- canvases and layout ---

void UiSystem::addCanvas(Canvas* c) {
    // Counted up even for a canvas already in the list, so switching one on again puts it above
    // others of equal sortOrder.
    c->enableOrder_ = ++canvasOrder_;
    for (Canvas* k : canvases_)
        if (k == c) return;
    canvases_.push_back(c);
}

void UiSystem::removeCanvas(Canvas* c) { std::erase(canvases_, c); }

// --- widgets by object and kind ---

void UiSystem::addWidget(Component& c) {
    Object& o = c.object();
    Widgets& w = widgets_[&o];
    if (auto* r = as<UiRect>(&c)) {
        // The first UiRect on an object counts; later ones are ignored.
        if (!w.rect) w.rect = r;
        return;
    }
    auto* e = as<UiElement>(&c);
    if (!e) return;
    for (const Widget& k : w.list)
        if (k.element == e) return;
    if (auto* cv = as<Canvas>(e); cv && !w.canvas) w.canvas = cv;
    // The casts are done once here and stored by position, so their order must match the members
    // of Widget.
    Widget k{e, as<Graphic>(e), as<PointerTarget>(e), as<ScrollView>(e), as<Button>(e), as<Joystick>(e)};
    if (k.scroll && !w.scroll) w.scroll = k.scroll;
    // Keep component order: graphics on one object draw in it.
    auto rank = [&o](const Component* x) {
        const auto& cs = o.components();
        for (size_t i = 0; i < cs.size(); ++i)
            if (cs[i].get() == x) return i;
        return cs.size();
    };
    // Widgets can join in any order: if the third component came first, the first component is
    // inserted ahead of it. Holes left by removed widgets are skipped.
    const size_t at = rank(e);
    auto pos = w.list.end();
    for (auto it = w.list.begin(); it != w.list.end(); ++it)
        if (it->element && rank(it->element) > at) {
            pos = it;
            break;
        }
    w.list.insert(pos, k);
}

void UiSystem::removeWidget(Component& c) {
    auto found = widgets_.find(&c.object());
    if (found == widgets_.end()) return;
    Widgets& w = found->second;
    if (w.rect == &c) w.rect = nullptr;
    if (w.canvas == &c) w.canvas = nullptr;
    if (w.scroll == &c) w.scroll = nullptr;
    // A loop of this frame may be walking the list: leave a hole, mended at the next layout.
    for (Widget& k : w.list)
        if (k.element == &c) k = Widget{};
    // The object is queued once, however many of its widgets go before the next layout.
    if (!w.holes) untidy_.push_back(found->first);
    w.holes = true;
}

void UiSystem::tidyWidgets() {
    // The stored pointers serve only as lookup keys and are not followed, so the objects may
    // already be destroyed.
    for (const Object* o : untidy_) {
        auto found = widgets_.find(o);
        if (found == widgets_.end()) continue;
        Widgets& w = found->second;
        std::erase_if(w.list, [](const Widget& k) { return !k.element; });
        w.holes = false;
        if (w.list.empty() && !w.rect && !w.canvas) widgets_.erase(found);
    }
    untidy_.clear();
}

// Entries hold on to this pointer for the frame, during which handlers may add widgets, so the map
// must not move its existing elements when it grows.
const UiSystem::Widgets* UiSystem::widgetsOf(const Object* o) const {
    auto found = widgets_.find(o);
    return found == widgets_.end() ? nullptr : &found->second;
}

void UiSystem::refreshScreen() {
    const Renderer* r = engine_ ? Renderer::of(*engine_) : nullptr;
    const Vec2 s = r ? r->screenSize() : Vec2(1920, 1080);
    // A screen without an area would lead to divisions by zero further on, so the default size
    // stands in for it.
    screen_ = (s.x > 0 && s.y > 0) ? s : Vec2(1920, 1080);
}

Rect UiSystem::safeArea() const {
    const SafeInsets i = platformInsets_ ? safeInsets_ : defaultSafeInsets(screen_);
    return {i.left, i.top, std::max(screen_.x - i.left - i.right, 1.0f), std::max(screen_.y - i.top - i.bottom, 1.0f)};
}

// Rebuilds entries_ from the enabled canvases. It runs again before drawing, so changes made
// during the frame are shown at once.
void UiSystem::layout() {
    refreshScreen();
    // visit() stamps this number on each element it reaches; one that was hidden or left out keeps
    // an older number.
    ++pass_;
    // Must come before tidyWidgets(), which may erase the very map elements the old entries point
    // to.
    entries_.clear();
    sorted_.clear();
    if (!untidy_.empty()) tidyWidgets();
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        // A canvas inside another one is laid out as part of it.
        bool nested = false;
        // A canvas with overrideSorting skips the walk up its parents and is always sorted as a
        // root.
        for (Object* p = c->object().parent(); p && !nested && !c->overrideSorting; p = p->parent()) {
            const Widgets* w = widgetsOf(p);
            nested = w && w->canvas;
        }
        if (!nested) sorted_.push_back(c);
    }
    // Insertion sort: a handful of canvases, and std::stable_sort would allocate every frame.
    auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->enableOrder_ < b->enableOrder_;
    };
    for (size_t i = 1; i < sorted_.size(); ++i)
        for (size_t j = i; j > 0 && before(sorted_[j], sorted_[j - 1]); --j) std::swap(sorted_[j], sorted_[j - 1]);
    const Rect full{0, 0, screen_.x, screen_.y};
    // Lower canvases are visited first, so later ones draw over them. The empty rect means no clip
    // yet.
    for (Canvas* c : sorted_) visit(&c->object(), full, c->scaleFor(screen_), Rect{}, nullptr, true);
}

// Places one object and then its children, depth first. `scrollView` is the parent object if that
// has an enabled scroll view, otherwise null.
void UiSystem::visit(Object* o, const Rect& parent, float scale, Rect clip, const Object* scrollView, bool canvasRoot) {
    if (o->destroyed() || !o->activeInHierarchy()) return;
    // The canvas itself covers the screen; below it, objects without a UiRect fill their parent.
    Rect r = parent;
    const Widgets* widgets = widgetsOf(o);
    // A canvas of its own sorting inside this one is laid out as a root in its turn.
    if (!canvasRoot && widgets && widgets->canvas && widgets->canvas->overrideSorting &&
        widgets->canvas->isActiveAndEnabled())
        return;
    UiRect* own = widgets ? widgets->rect : nullptr;
    if (own && !canvasRoot) {
        Rect within = parent;
        if (own->safeArea) {
            // The parent's rect cut down to the safe area.
            const Rect s = safeArea();
            const float x0 = std::max(parent.x, s.x), y0 = std::max(parent.y, s.y);
            const float x1 = std::min(parent.x + parent.w, s.x + s.w), y1 = std::min(parent.y + parent.h, s.y + s.h);
            within = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
        }
        r = own->layout().resolve(within, scale);
    }
    // The object's local scale shrinks or grows it about its pivot, and everything under it
    // with it (sizes, offsets and font sizes of the children), so a clip can pop a panel in.
    if (!canvasRoot) {
        const Vec3 ls = o->localScale();
        if (ls.x != 1.0f || ls.y != 1.0f) {
            const Vec2 piv = own ? own->pivot : Vec2(0.5f);
            // The pivot point stays put: a rect at 0 and 100 wide, scaled by 0.5 about its centre,
            // becomes 50 wide at 25.
            const Vec2 at{r.x + r.w * piv.x, r.y + r.h * piv.y};
            r.w *= std::max(ls.x, 0.0f);
            r.h *= std::max(ls.y, 0.0f);
            r.x = at.x - r.w * piv.x;
            r.y = at.y - r.h * piv.y;
            // Children get a single scale, so the smaller axis decides: 2 by 0.5 passes on 0.5.
            // Negative scales count as 0.
            scale *= std::max(std::min(ls.x, ls.y), 0.0f);
        }
    }

    ScrollView* sv = nullptr;
    if (scrollView) {
        const Widgets* viewWidgets = widgetsOf(scrollView);
        ScrollView* view = viewWidgets ? viewWidgets->scroll : nullptr;
        if (view && view->contentObject() == o) {
            // The content keeps its own size; the scroll position decides where it sits.
            view->scrollable_ = glm::max(Vec2(r.w, r.h) - Vec2(parent.w, parent.h), Vec2(0));
            if (view->horizontal) r.x = parent.x - view->normalizedPosition.x * view->scrollable_.x;
            if (view->vertical) r.y = parent.y - (1 - view->normalizedPosition.y) * view->scrollable_.y;
        }
    }
    if (own) own->screenRect_ = r;

    bool hittable = false;
    if (widgets)
        for (const Widget& k : widgets->list) {
            UiElement* e = k.element;
            if (!e) continue;
            // Disabled elements also receive the rect, scale and pass; only enabled ones can make
            // the object hittable.
            e->rect_ = r;
            e->scale_ = scale;
            e->pass_ = pass_;
            if (!e->isActiveAndEnabled()) continue;
            if (k.graphic) hittable |= k.graphic->raycastTarget;
            if (k.pointer) hittable = true;
            if (k.scroll) sv = k.scroll;
        }
    // Added before the children, so a parent draws beneath them. The entry keeps the inherited
    // clip: a scroll view cuts its children to its rect, not its own graphics.
    entries_.push_back({o, widgets, r, clip, hittable});
    const Rect childClip = sv ? intersect(clip, r) : clip;
    for (size_t i = 0; i < o->childCount(); ++i) visit(o->child(i), r, scale, childClip, sv ? o : nullptr, false);
}

// --- hit-testing ---

Object* UiSystem::topObjectAt(Vec2 p) {
    // Backwards, because the last entry is drawn on top.
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (!e.hittable || !e.rect.contains(p)) continue;
        if (e.clip.w > 0 && !e.clip.contains(p)) continue;
        return e.object;
    }
    return nullptr;
}

PointerTarget* UiSystem::targetAt(Vec2 p) {
    // Climbs from the object that was hit to the nearest enabled control, so a press on a picture
    // inside a button reaches the button. The climb ends at the first canvas, after the controls
    // on the canvas object itself have been tried.
    for (Object* o = topObjectAt(p); o; o = o->parent()) {
        const Widgets* w = widgetsOf(o);
        if (!w) continue;
        for (const Widget& k : w->list) {
            PointerTarget* pt = k.pointer;
            if (!pt || !pt->isActiveAndEnabled()) continue;
            // A control that is switched off for input still covers what lies behind it.
            return pt->interactable ? pt : nullptr;
        }
        if (w->canvas) break;
    }
    return nullptr;
}

bool UiSystem::overlayCovers(Vec2 p) const {
    for (const Rect& r : overlayRects_)
        if (r.contains(p)) return true;
    return false;
}

bool UiSystem::overInterface(Vec2 p) { return overlayCovers(p) || topObjectAt(p) != nullptr; }

// --- fingers ---

void UiSystem::injectTouch(int id, TouchPhase phase, Vec2 position) {
    if (engine_)
        if (Input* in = Input::of(*engine_)) {
            in->injectTouch(id, phase, position);
            return;
        }
    // Without Input the touch waits in a queue until the next beginFrame.
    injected_.push_back(Touch{id, position, {0, 0}, phase, position});
}

Vec2 UiSystem::toPixels(Vec2 pos) const {
    const Renderer* r = engine_ ? Renderer::of(*engine_) : nullptr;
    const Window* w = r ? const_cast<Renderer*>(r)->window() : nullptr;
    if (!w) return pos;
    const Vec2 pts = w->sizeInPoints(), px = w->sizeInPixels();
    if (pts.x <= 0 || pts.y <= 0 || pts == px) return pos;
    // Touches come in window points while layout uses pixels: in a window of 800 points and 1600
    // pixels, x 100 becomes 200.
    return pos * (px / pts);
}

UiSystem::Capture* UiSystem::findCapture(int id) {
    for (Capture& c : captures_)
        if (c.live && c.id == id) return &c;
    return nullptr;
}

// Reuses the slot of a lifted finger, so the list grows no longer than the number of fingers down
// at once. Growing it invalidates earlier Capture pointers.
UiSystem::Capture* UiSystem::newCapture(int id) {
    for (Capture& c : captures_)
        if (!c.live) {
            c = Capture{};
            c.id = id;
            c.live = true;
            return &c;
        }
    captures_.push_back(Capture{});
    captures_.back().id = id;
    captures_.back().live = true;
    return &captures_.back();
}

// Sends a touch to the control its finger first pressed, wherever the finger is now. A finger that
// began on empty space gets a capture without a target, so sliding onto a control does not press
// it.
void UiSystem::routeTouch(const Touch& t) {
    const Vec2 p = toPixels(t.position);
    Capture* c = findCapture(t.id);
    if (t.phase == TouchPhase::Began && !c) {
        c = newCapture(t.id);
        c->press = c->last = p;
        // Overlay rects are tried first and hide the widgets beneath them.
        for (const Rect& r : overlayRects_)
            if (r.contains(p)) {
                c->overlay = true;
                return;
            }
        if (PointerTarget* pt = targetAt(p)) {
            c->target = pt->handle();
            // Counted before the call, since handlers such as TouchPad::pointerDown expect the
            // count to include the new finger.
            ++pt->pointers_;
            PointerEvent e{t.id, p, {0, 0}, p, true};
            pt->pointerDown(e);
        }
        return;
    }
    if (!c) return;  // a finger that was down before the interface started
    // The handle gives null once the control has been destroyed; the finger is then still
    // followed, but nobody is told.
    auto* pt = static_cast<PointerTarget*>(static_cast<Component*>(handles::get(c->target)));
    const Vec2 delta = p - c->last;
    c->last = p;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
        // Kept for overlayTapped() in this frame's overlay pass. A cancelled touch is not a tap.
        if (c->overlay && t.phase == TouchPhase::Ended) overlayReleases_.push_back({c->press, p});
        if (pt) {
            // Lowered before pointerUp, so that a count of 0 there means the last finger has gone.
            // The event's `inside` is true only for a real lift within the rect, not for a
            // cancelled touch.
            --pt->pointers_;
            PointerEvent e{t.id, p, delta, c->press, t.phase == TouchPhase::Ended && pt->screenRect().contains(p)};
            pt->pointerUp(e);
        }
        c->live = false;
        return;
    }
    if (pt && delta != Vec2(0)) {
        PointerEvent e{t.id, p, delta, c->press, pt->screenRect().contains(p)};
        pt->pointerMove(e);
    }
}

// Has to follow layout(), which settles what is on screen, and come before the frame's touches are
// routed.
void UiSystem::releaseLost() {
    for (Capture& c : captures_) {
        if (!c.live || !c.target) continue;
        auto* pt = static_cast<PointerTarget*>(static_cast<Component*>(handles::get(c.target)));
        if (!pt) {
            c.target = {};
            continue;
        }
        if (pt->acceptsPointers() && pt->onScreen()) continue;
        // Hidden or switched off under the finger: it lets go, and the finger stays blocked.
        c.target = {};
        --pt->pointers_;
        // Reported as outside, so the forced release does not look like a lift over the control.
        PointerEvent e{c.id, c.last, {0, 0}, c.press, false};
        pt->pointerUp(e);
    }
}

void UiSystem::deliverKeys(Engine& engine) {
    Input* in = Input::of(engine);
    if (!in) return;
    // Controls pressed through a key that have since left the screen let go.
    for (size_t i = 0; i < keyHeld_.size();) {
        auto* pt = static_cast<PointerTarget*>(static_cast<Component*>(handles::get(keyHeld_[i])));
        if (pt && pt->acceptsPointers() && pt->onScreen()) {
            ++i;
            continue;
        }
        if (pt) {
            pt->keyHeld_ = false;
            pt->keyUp();
        }
        // Erasing moves the next handle into this place, so i stays where it is.
        keyHeld_.erase(keyHeld_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const Entry& e : entries_) {
        if (!e.widgets) continue;
        // Indexed: a key's handler may add widgets to this very object.
        for (size_t i = 0; i < e.widgets->list.size(); ++i) {
            PointerTarget* pt = e.widgets->list[i].pointer;
            if (!pt || pt->keys.empty() || !pt->acceptsPointers()) continue;
            bool down = false, held = false;
            for (const std::string& k : pt->keys) {
                if (focus_->claims(k)) continue;  // the focus presses with it
                down |= in->buttonDown(k);
                held |= in->button(k);
            }
            // A press needs a key that went down in this frame; one already held when the control
            // appears does nothing. With several keys bound, the control stays pressed until none
            // of them is held.
            if (down && !pt->keyHeld_) {
                pt->keyHeld_ = true;
                keyHeld_.push_back(pt->handle());
                pt->keyDown();
            }
            // Checked right after the press, so a key that went down and up within one frame gives
            // both calls at once.
            if (pt->keyHeld_ && !held) {
                pt->keyHeld_ = false;
                std::erase(keyHeld_, pt->handle());
                pt->keyUp();
            }
        }
    }
}

void UiSystem::beginFrame(Engine& engine) {
    engine_ = &engine;
    layout();
    releaseLost();
    if (Input* in = Input::of(engine)) {
        for (const Touch& t : in->touches()) routeTouch(t);
    } else {
        // Without Input, a tap queued within one frame still reads as down, then up.
        std::swap(injected_, injectedNext_);
        injected_.clear();
        for (const Touch& t : injectedNext_) {
            // True if the same finger also began earlier in this queue. For Began and Ended queued
            // together, the first is routed now and the second is put back for the next frame.
            const bool endsEarly = (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) && [&] {
                for (const Touch& b : injectedNext_) {
                    if (&b == &t) break;
                    if (b.id == t.id && b.phase == TouchPhase::Began) return true;
                }
                return false;
            }();
            if (endsEarly)
                injected_.push_back(t);
            else
                routeTouch(t);
        }
        injectedNext_.clear();
    }
    laidOut_.clear();
    for (const Entry& e : entries_) laidOut_.push_back(e.object);
    // The focus steps before the keys are delivered, because deliverKeys() leaves out the keys it
    // claims.
    focus_->step(*this, Input::of(engine), laidOut_);
    deliverKeys(engine);
    // Comes last, so controls see the frame's complete input. It is called with or without a
    // finger, and TouchPad relies on that to write its value.
    for (const Entry& e : entries_) {
        if (!e.widgets) continue;
        for (size_t i = 0; i < e.widgets->list.size(); ++i)
            if (PointerTarget* pt = e.widgets->list[i].pointer; pt && pt->isActiveAndEnabled())
                pt->afterPointers(pt->pointers_ > 0);
    }
}

// --- drawing and the overlay pass ---

void UiSystem::lateFrame(Engine& engine) {
    engine_ = &engine;
    layout();
    Renderer* r = Renderer::of(engine);
    static thread_local DrawList2D offscreen;  // headless with no renderer: drawn into nothing
    DrawList2D& list = r ? r->ui() : offscreen;
    UiDrawContext ctx{list, fonts_.get(), r, Rect{}};
    for (const Entry& e : entries_) {
        if (!e.widgets) continue;
        // Hides the draw list of the same name; ctx still refers to that one.
        const std::vector<Widget>& list = e.widgets->list;
        Color tint = Color::white();
        const Button* button = nullptr;  // the object's first, whose press its images show
        for (size_t i = 0; i < list.size(); ++i) {
            // The tints of all enabled controls on the object are combined and colour its own
            // graphics, not those of its children.
            if (PointerTarget* pt = list[i].pointer; pt && pt->isActiveAndEnabled())
                tint = tinted(tint, pt->drawTint());
            if (!button) button = list[i].button;
        }
        ctx.pressed = button && button->pressed();
        for (size_t i = 0; i < list.size(); ++i) {
            Graphic* g = list[i].graphic;
            if (!g || !g->isActiveAndEnabled()) continue;
            ctx.clip = e.clip;
            ctx.tint = tint;
            g->draw(ctx);
        }
    }
    // Drawn after the widgets and before the overlays, so it lies between them.
    focus_->draw(list);
    overlayRectsNext_.clear();
    // Set only during the overlay callbacks, so they draw into the same list as the widgets, even
    // when there is no renderer.
    overlayTarget_ = &list;
    engine.forEachOverlay([](Component& c) { c.onOverlay(); });
    overlayTarget_ = nullptr;
    std::swap(overlayRects_, overlayRectsNext_);
    // Cleared only after the overlays have run, so each tap is offered to one overlay pass.
    overlayReleases_.clear();
    // This list outlives the call and would otherwise grow with every frame.
    if (!r) offscreen.clear();
}

DrawList2D* UiSystem::overlayList() {
    if (overlayTarget_) return overlayTarget_;
    Renderer* r = engine_ ? Renderer::of(*engine_) : nullptr;
    return r ? &r->ui() : nullptr;
}

// Takes effect when the overlay pass ends, so it blocks touches from the next frame on. An overlay
// must call it again in each pass to stay covered.
void UiSystem::overlayBlock(const Rect& r) { overlayRectsNext_.push_back(r); }

bool UiSystem::overlayTapped(const Rect& r) const {
    // Both ends must lie in the rect: sliding off before lifting, or sliding on from elsewhere, is
    // no tap.
    for (const OverlayRelease& t : overlayReleases_)
        if (r.contains(t.press) && r.contains(t.release)) return true;
    return false;
}

bool UiSystem::overlayHeld(const Rect& r) const {
    for (const Capture& c : captures_)
        if (c.live && c.overlay && r.contains(c.press) && r.contains(c.last)) return true;
    return false;
}

// Lays the text out anew on each call. The size is in pixels, since unitScale stays at 1.
void UiSystem::overlayLabel(const Rect& r, std::string_view text, float size, Color color, TextAlign align) {
    DrawList2D* list = overlayList();
    if (!list || !fonts_->regular()) return;
    TextLayoutParams p;
    p.size = size;
    p.align = align;
    p.wrap = true;
    layoutText(parseRichText(text, color), *fonts_, r, p, scratchQuads_);
    Renderer* rr = engine_ ? Renderer::of(*engine_) : nullptr;
    const TextureId regular = fonts_->regular()->texture(rr), bold = fonts_->bold()->texture(rr);
    for (const GlyphQuad& q : scratchQuads_) list->push({q.rect, q.color, q.bold ? bold : regular, q.uv0, q.uv1});
}

// --- installation ---

UiSystem& installUi(Engine& engine) {
    // Installing twice replaces the earlier system, which is removed first.
    uninstallUi(engine);
    auto ui = std::make_shared<UiSystem>(assetsDir() + "/fonts");
    engine.setService<UiSystem>(ui);
    engine.addSystem(ui.get());
    ui->engine_ = &engine;
    // Canvases that were switched on, and widgets that woke, before the service existed.
    for (Canvas* c : engine.findAllOfType<Canvas>())
        if (c->isActiveAndEnabled()) ui->addCanvas(c);
    // Widgets are added whether enabled or not, as visit() checks that at each layout. Canvases
    // found as elements enter the widget map here; addCanvas() above only lists them for sorting.
    for (UiElement* e : engine.findAllOfType<UiElement>()) ui->addWidget(*e);
    for (UiRect* r : engine.findAllOfType<UiRect>()) ui->addWidget(*r);
    return *ui;
}

void uninstallUi(Engine& engine) {
    UiSystem* ui = UiSystem::of(engine);
    if (!ui) return;
    engine.removeSystem(ui);
    // The textures are released while the system still exists; removing the service may destroy
    // it, so `ui` must not be used after that.
    ui->fonts().releaseTextures();
    engine.removeService<UiSystem>();
}

// A new widget class needs its own line here to be known to the class registry.
void registerUiComponents() {
    auto& reg = ClassRegistry::get();
    reg.add<Canvas>();
    reg.add<UiRect>();
    reg.add<Text>();
    reg.add<Image>();
    reg.add<Button>();
    reg.add<HoldButton>();
    reg.add<Slider>();
    reg.add<Toggle>();
    reg.add<ScrollView>();
    reg.add<Joystick>();
    reg.add<TouchPad>();
    reg.add<StarShape>();
    reg.add<Minimap>();
    reg.add<MinimapMarker>();
    reg.add<ScopeMask>();
}

}  // namespace sl
