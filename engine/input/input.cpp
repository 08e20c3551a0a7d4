/*
 * Turns queued input events into state that stays fixed for a frame: what is held, what went down
 * or up, touches, mouse movement and named axes. The inject methods only append to a queue;
 * beginFrame clears the one-frame state, applies the queue in order and then updates the axes, so
 * it must run once per frame before the queries. Touch events that would hide a phase are carried
 * over to the next frame. Named buttons and axes are worked out from the same held, down and up
 * arrays through the bindings given to setBindings.
 */
#include "engine/input/input.h"
#include "engine/input/input_event.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sl {

// One queued platform or injected event; applied in arrival order at the next frame start.
Input::Input() {
    // Room for a busy frame up front, so that usual play does not allocate here; the vectors still
    // grow if more arrives.
    queue_.reserve(64);
    carry_.reserve(16);
    applying_.reserve(64);
    touches_.reserve(10);
}

Input::~Input() {
    // engine_ is set by installInput; an Input made without it was not added as a system and has
    // nothing to remove.
    if (engine_) engine_->removeSystem(this);
    closePads();
}

// ------------------------------------------------------------------ frame

void Input::beginFrame(Engine& engine) {
    // The down and up flags last one frame. The held arrays are not cleared, since a key stays
    // held until its release event arrives.
    keyDown_.fill(false);
    keyUp_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    mouseDelta_ = {0, 0};
    wheel_ = 0;

    // A finished touch stays in the list for the frame in which it ended, so that queries can see
    // the end, and is dropped here at the start of the next.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
    // Surviving touches count as still until an event of this frame moves them.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {0, 0};
    }

    // Replay and recording both run before queue_ is emptied below, replay first.
    if (replaying_) replayInto(engine.time().frameCount);
    if (recording_) record(engine.time().frameCount);

    // Events held back last frame go first: they happened before anything queued since.
    applying_.clear();
    applying_.swap(carry_);  // the buffers trade places, so neither reallocates in steady state
    applying_.insert(applying_.end(), queue_.begin(), queue_.end());
    queue_.clear();
    // touchEvent may append to carry_ during this loop. That is why the loop runs over applying_,
    // and carry_, empty after the swap, collects only what waits for the next frame.
    for (const Event& e : applying_) apply(e);

    // The D-pad axes come from the button state after all events: right alone gives 1, left alone
    // -1, both or neither 0.
    padAxis_[size_t(PadAxis::DpadX)] =
        float(padHeld_[size_t(PadButton::DpadRight)]) - float(padHeld_[size_t(PadButton::DpadLeft)]);
    padAxis_[size_t(PadAxis::DpadY)] =
        float(padHeld_[size_t(PadButton::DpadUp)]) - float(padHeld_[size_t(PadButton::DpadDown)]);

    // Comes last because it reads the state set above. Unscaled time keeps the ramps at the same
    // pace when game time is slowed or paused.
    updateAxes(engine.time().unscaledDelta);
}

void Input::apply(const Event& e) {
    switch (e.type) {
        case Event::KeyEv: {
            size_t k = e.code;
            // Code 0 is not a real key; anyKeyDown skips that slot too.
            if (k == 0 || k >= kKeys) break;
            // Only a change of state counts, so a repeated press of a held key sets no new down
            // flag. A press and release in one frame leave both flags set and the key not held.
            if (e.down && !keyHeld_[k])
                keyDown_[k] = keyHeld_[k] = true;
            else if (!e.down && keyHeld_[k]) {
                keyHeld_[k] = false;
                keyUp_[k] = true;
            }
            break;
        }
        case Event::MouseMove:
            // Movement adds up over the events of a frame: from x 10, moves to 13 and then 15 give
            // 3 + 2 = 5.
            mouseDelta_ += e.pos - mousePos_;
            mousePos_ = e.pos;
            if (mouseAsTouch && mouseHeld_[size_t(MouseButton::Left)])
                touchEvent(kMouseTouchId, TouchPhase::Moved, e.pos);
            break;
        case Event::MouseButtonEv: {
            size_t b = e.code;
            if (b >= kMouse) break;
            // A button event carries a position as well, so movement up to the click is counted
            // even without a move event before it.
            mouseDelta_ += e.pos - mousePos_;
            mousePos_ = e.pos;
            if (e.down && !mouseHeld_[b]) {
                mouseHeld_[b] = mouseDown_[b] = true;
                // Touch emulation follows the left button only, and sits inside the change test,
                // so a repeated press does not begin a second touch.
                if (mouseAsTouch && b == size_t(MouseButton::Left)) touchEvent(kMouseTouchId, TouchPhase::Began, e.pos);
            } else if (!e.down && mouseHeld_[b]) {
                mouseHeld_[b] = false;
                mouseUp_[b] = true;
                if (mouseAsTouch && b == size_t(MouseButton::Left)) touchEvent(kMouseTouchId, TouchPhase::Ended, e.pos);
            }
            break;
        }
        case Event::Wheel:
            wheel_ += e.value;
            break;
        case Event::TouchEv:
            touchEvent(e.id, e.phase, e.pos);
            break;
        case Event::PadButtonEv: {
            size_t b = e.code;
            if (b >= kPadButtons) break;
            if (e.down && !padHeld_[b])
                padHeld_[b] = padDown_[b] = true;
            else if (!e.down && padHeld_[b]) {
                padHeld_[b] = false;
                padUp_[b] = true;
            }
            break;
        }
        case Event::PadAxisEv:
            // D-pad axis events are ignored, because beginFrame overwrites those two axes from the
            // buttons.
            if (e.code < kPadAxes && e.code != uint8_t(PadAxis::DpadX) && e.code != uint8_t(PadAxis::DpadY)) {
                padAxis_[e.code] = std::clamp(e.value, -1.0f, 1.0f);
                if (e.code == uint8_t(PadAxis::LeftTrigger) || e.code == uint8_t(PadAxis::RightTrigger)) {
                    // Two thresholds, so a trigger resting near one of them does not chatter.
                    const size_t b = size_t(e.code == uint8_t(PadAxis::LeftTrigger) ? PadButton::LeftTrigger
                                                                                    : PadButton::RightTrigger);
                    // A trigger is both an axis and a button. Between the two thresholds the
                    // button keeps its last state.
                    const float v = padAxis_[e.code];
                    if (!padHeld_[b] && v >= kTriggerPress)
                        padHeld_[b] = padDown_[b] = true;
                    else if (padHeld_[b] && v < kTriggerRelease) {
                        padHeld_[b] = false;
                        padUp_[b] = true;
                    }
                }
            }
            break;
        case Event::ReleaseAll:
            // Releases go through the up flags, so code waiting for a key to come up still sees
            // it. Events queued after this one apply as usual.
            for (size_t k = 0; k < kKeys; ++k)
                if (keyHeld_[k]) {
                    keyHeld_[k] = false;
                    keyUp_[k] = true;
                }
            for (size_t b = 0; b < kMouse; ++b)
                if (mouseHeld_[b]) {
                    mouseHeld_[b] = false;
                    mouseUp_[b] = true;
                }
            for (size_t b = 0; b < kPadButtons; ++b)
                if (padHeld_[b]) {
                    padHeld_[b] = false;
                    padUp_[b] = true;
                }
            // The trigger buttons were already released with the pad buttons above, so clearing
            // their axes here leaves the two in step.
            for (size_t a = 0; a < kPadAxes; ++a) padAxis_[a] = 0;
            for (Touch& t : touches_)
                if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Cancelled;
            // Waiting touch events are dropped: their touches have just been cancelled or had
            // already ended, and a waiting begin would start a touch after the release.
            carry_.clear();
            break;
    }
}

// Applies one touch event, or holds it back when applying it now would hide a phase from the
// frame. Two taps of one finger queued in one frame spread over four: begin, end, begin, end. In
// the first frame the first end waits because the begin must be seen, and the events behind it
// wait with it; in the second the new begin waits because the old touch has only just ended.
void Input::touchEvent(int id, TouchPhase phase, Vec2 pos) {
    // Once one event of a finger waits for the next frame, the rest of its events wait too, so
    // their order holds.
    bool waiting = std::any_of(carry_.begin(), carry_.end(), [id](const Event& c) { return c.id == id; });
    auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
    auto carry = [&] {
        Event c;
        c.type = Event::TouchEv;
        c.id = id;
        c.phase = phase;
        c.pos = pos;
        carry_.push_back(c);
    };
    if (waiting) return carry();

    // A finger that lifted this frame is still in the list until the next beginFrame.
    bool over = it != touches_.end() && (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled);
    switch (phase) {
        case TouchPhase::Began:
            if (over) return carry();    // a new press of a finger that lifted this frame: next frame
            if (it != touches_.end()) {  // a repeated begin: treat as movement
                it->delta += pos - it->position;
                it->position = pos;
                // Began is kept, so the frame still reports the start of the touch; the movement
                // shows in delta.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                return;
            }
            touches_.push_back(Touch{id, pos, {0, 0}, TouchPhase::Began, pos});
            return;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // Movement of a finger without a begin is ignored, as is movement after its end.
            if (it == touches_.end() || over) return;
            it->delta += pos - it->position;
            it->position = pos;
            // A touch that began this frame stays Began even if it moves, and one that has not
            // moved overall stays Stationary.
            if (it->phase == TouchPhase::Stationary && it->delta != Vec2{0, 0}) it->phase = TouchPhase::Moved;
            return;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (it == touches_.end() || over) return;
            // A tap shorter than a frame still shows its Began frame before it ends.
            if (it->phase == TouchPhase::Began) return carry();
            // The last stretch of movement is counted in the frame that ends the touch.
            it->delta += pos - it->position;
            it->position = pos;
            it->phase = phase;
            return;
    }
}

// ------------------------------------------------------------------ queries

bool Input::key(Key k) const { return size_t(k) < kKeys && keyHeld_[size_t(k)]; }
// The range check makes an unknown value answer false instead of reading past the array; the
// queries below do the same.
bool Input::keyDown(Key k) const { return size_t(k) < kKeys && keyDown_[size_t(k)]; }
bool Input::keyUp(Key k) const { return size_t(k) < kKeys && keyUp_[size_t(k)]; }
// Starts at slot 1, since slot 0 stands for no key.
bool Input::anyKeyDown() const { return std::find(keyDown_.begin() + 1, keyDown_.end(), true) != keyDown_.end(); }

bool Input::mouseButton(MouseButton b) const { return size_t(b) < kMouse && mouseHeld_[size_t(b)]; }
bool Input::mouseButtonDown(MouseButton b) const { return size_t(b) < kMouse && mouseDown_[size_t(b)]; }
bool Input::mouseButtonUp(MouseButton b) const { return size_t(b) < kMouse && mouseUp_[size_t(b)]; }

bool Input::padButton(PadButton b) const { return size_t(b) < kPadButtons && padHeld_[size_t(b)]; }
bool Input::padButtonDown(PadButton b) const { return size_t(b) < kPadButtons && padDown_[size_t(b)]; }
bool Input::padButtonUp(PadButton b) const { return size_t(b) < kPadButtons && padUp_[size_t(b)]; }
float Input::padAxis(PadAxis a) const { return size_t(a) < kPadAxes ? padAxis_[size_t(a)] : 0.0f; }

// The pointer leads into touches_, so it must not be kept past the next beginFrame, which erases
// and adds touches. A touch that ended this frame is still found.
const Touch* Input::touch(int id) const {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

// ------------------------------------------------------------------ injection

void Input::injectKey(Key k, bool down) {
    // Only queued: key and keyDown do not change until the next beginFrame. This holds for the
    // other inject methods too.
    Event e;
    e.type = Event::KeyEv;
    e.code = uint8_t(k);
    e.down = down;
    queue_.push_back(e);
}

void Input::injectTouch(int id, TouchPhase phase, Vec2 position) {
    Event e;
    e.type = Event::TouchEv;
    e.id = id;
    e.phase = phase;
    e.pos = position;
    queue_.push_back(e);
}

void Input::injectMouseMove(Vec2 position) {
    Event e;
    e.type = Event::MouseMove;
    e.pos = position;
    queue_.push_back(e);
}

void Input::injectMouseButton(MouseButton b, bool down, Vec2 position) {
    Event e;
    e.type = Event::MouseButtonEv;
    e.code = uint8_t(b);
    e.down = down;
    e.pos = position;
    queue_.push_back(e);
}

// Several wheel events in one frame are added together.
void Input::injectWheel(float notches) {
    Event e;
    e.type = Event::Wheel;
    e.value = notches;
    queue_.push_back(e);
}

void Input::injectPadButton(PadButton b, bool down) {
    Event e;
    e.type = Event::PadButtonEv;
    e.code = uint8_t(b);
    e.down = down;
    queue_.push_back(e);
}

// Values beyond -1 to 1 are clamped when the event is applied.
void Input::injectPadAxis(PadAxis a, float value) {
    Event e;
    e.type = Event::PadAxisEv;
    e.code = uint8_t(a);
    e.value = value;
    queue_.push_back(e);
}

// Queued like other events rather than done at once, so presses queued earlier are released too.
void Input::releaseAll() {
    Event e;
    e.type = Event::ReleaseAll;
    queue_.push_back(e);
}

// ------------------------------------------------------------------ named controls

void Input::setBindings(InputBindings bindings) {
    bindings_ = std::move(bindings);
    // The three arrays run parallel to bindings_.axes, and updateAxes indexes them without a
    // check, so they must be resized whenever the bindings change. The ramps start again from 0.
    axisValue_.assign(bindings_.axes.size(), 0.0f);
    axisRaw_.assign(bindings_.axes.size(), 0.0f);
    axisOut_.assign(bindings_.axes.size(), 0.0f);
}

// kind tells which enum the stored code belongs to. controlDown and controlUp follow the same
// pattern for the one-frame flags.
bool Input::controlHeld(const InputBindings::Control& c) const {
    switch (c.kind) {
        case InputBindings::Control::KeyControl:
            return key(Key(c.code));
        case InputBindings::Control::MouseControl:
            return mouseButton(MouseButton(c.code));
        case InputBindings::Control::PadControl:
            return padButton(PadButton(c.code));
    }
    return false;
}
bool Input::controlDown(const InputBindings::Control& c) const {
    switch (c.kind) {
        case InputBindings::Control::KeyControl:
            return keyDown(Key(c.code));
        case InputBindings::Control::MouseControl:
            return mouseButtonDown(MouseButton(c.code));
        case InputBindings::Control::PadControl:
            return padButtonDown(PadButton(c.code));
    }
    return false;
}
bool Input::controlUp(const InputBindings::Control& c) const {
    switch (c.kind) {
        case InputBindings::Control::KeyControl:
            return keyUp(Key(c.code));
        case InputBindings::Control::MouseControl:
            return mouseButtonUp(MouseButton(c.code));
        case InputBindings::Control::PadControl:
            return padButtonUp(PadButton(c.code));
    }
    return false;
}

// Mouse and wheel values are amounts for this frame, while stick, trigger and D-pad values are
// current positions.
float Input::motionValue(InputBindings::Motion m) const {
    using M = InputBindings::Motion;
    switch (m) {
        case M::None:
            return 0;
        case M::MouseX:
            return mouseDelta_.x;
        case M::MouseY:
            return -mouseDelta_.y;  // up is positive, like the sticks
        case M::MouseWheel:
            return wheel_;
        case M::PadLeftX:
            return padAxis(PadAxis::LeftX);
        case M::PadLeftY:
            return padAxis(PadAxis::LeftY);
        case M::PadRightX:
            return padAxis(PadAxis::RightX);
        case M::PadRightY:
            return padAxis(PadAxis::RightY);
        case M::PadLeftTrigger:
            return padAxis(PadAxis::LeftTrigger);
        case M::PadRightTrigger:
            return padAxis(PadAxis::RightTrigger);
        case M::PadDpadX:
            return padAxis(PadAxis::DpadX);
        case M::PadDpadY:
            return padAxis(PadAxis::DpadY);
    }
    return 0;
}

// Works out a smoothed and a raw value per axis. With sensitivity 3 and dt 0.1 a held key moves
// the ramp 0.3 a frame: 0.3, 0.6, 0.9, then 1.
void Input::updateAxes(float dt) {
    for (size_t i = 0; i < bindings_.axes.size(); ++i) {
        const InputBindings::Axis& a = bindings_.axes[i];
        auto anyHeld = [this](const std::vector<InputBindings::Control>& cs) {
            return std::any_of(cs.begin(), cs.end(), [this](const auto& c) { return controlHeld(c); });
        };
        // Holding both sides gives 0, so the ramp falls back at the gravity rate as if no key were
        // held.
        float target = float(anyHeld(a.positive)) - float(anyHeld(a.negative));
        float& v = axisValue_[i];
        if (target != 0) {
            // Snap drops the old side at once: at 0.6 with a step of 0.3, turning the other way
            // gives -0.3 this frame instead of 0.3.
            if (a.snap && v * target < 0) v = 0;
            v = moveTowards(v, target, a.sensitivity * dt);
        } else {
            v = moveTowards(v, 0.0f, a.gravity * dt);
        }
        float smoothed = v, raw = target;
        if (a.motion != InputBindings::Motion::None) {
            float m = motionValue(a.motion);
            // The dead zone is tested before scaling, and values outside it are not stretched:
            // with dead 0.2, 0.15 becomes 0 and 0.25 stays 0.25.
            if (std::abs(m) < a.dead) m = 0;
            // On an axis with a motion, invert turns the motion only and the keys keep their sign.
            m *= a.scale * (a.invert ? -1.0f : 1.0f);
            // The analogue source wins whenever it is pushed further than the keys.
            if (std::abs(m) > std::abs(smoothed)) smoothed = m;
            // The raw value is compared with the full key target: a stick at -0.5 beats a ramp of
            // 0.3 but not a raw key value of 1.
            if (std::abs(m) > std::abs(raw)) raw = m;
        } else if (a.invert) {
            // Only the outputs are flipped; the ramp in v keeps the sign of the keys, which the
            // snap test relies on.
            smoothed = -smoothed;
            raw = -raw;
        }
        axisRaw_[i] = raw;
        // Stored separately from the ramp state so the analogue value never feeds the ramp.
        axisOut_[i] = smoothed;
    }
}

// Names must match exactly, case included. The pointer leads into bindings_ and is good until
// setBindings replaces them.
const InputBindings::Button* Input::findButton(std::string_view name) const {
    for (const auto& b : bindings_.buttons)
        if (b.name == name) return &b;
    return nullptr;
}

// Gives the index shared by the axis arrays, or -1 when there is no such axis.
int Input::findAxis(std::string_view name) const {
    for (size_t i = 0; i < bindings_.axes.size(); ++i)
        if (bindings_.axes[i].name == name) return int(i);
    return -1;
}

bool Input::hasButton(std::string_view name) const { return findButton(name) != nullptr; }
bool Input::hasAxis(std::string_view name) const { return findAxis(name) >= 0; }

namespace {
void unknownControl(const char* kind, std::string_view name) {
    // The key holds the kind and the name, so each missing control is reported once and not on
    // every query.
    std::string key = std::string("input.unknown.") + kind + "." + std::string(name);
    log::once(key, log::Level::Warn, fmt::format("input: no {} named '{}' in the bindings", kind, name));
}
}  // namespace

bool Input::button(std::string_view name) const {
    const auto* b = findButton(name);
    if (!b) {
        unknownControl("button", name);
        return false;
    }
    return std::any_of(b->controls.begin(), b->controls.end(), [this](const auto& c) { return controlHeld(c); });
}

bool Input::buttonDown(std::string_view name) const {
    const auto* b = findButton(name);
    if (!b) {
        unknownControl("button", name);
        return false;
    }
    // Down only when this control is the first of the button's controls to be held.
    bool down = false, heldBefore = false;
    // With "Crouch" on C and Left Ctrl, pressing Ctrl while C is held is no new press. Pressing
    // both in the same frame is one.
    for (const auto& c : b->controls) {
        if (controlDown(c))
            down = true;
        else if (controlHeld(c))
            heldBefore = true;
    }
    return down && !heldBefore;
}

bool Input::buttonUp(std::string_view name) const {
    const auto* b = findButton(name);
    if (!b) {
        unknownControl("button", name);
        return false;
    }
    // The mirror of buttonDown: letting go of C while Left Ctrl is still held does not release the
    // button.
    bool up = false, stillHeld = false;
    for (const auto& c : b->controls) {
        if (controlUp(c)) up = true;
        if (controlHeld(c)) stillHeld = true;
    }
    return up && !stillHeld;
}

float Input::axis(std::string_view name) const {
    int i = findAxis(name);
    if (i < 0) {
        unknownControl("axis", name);
        return 0;
    }
    // Already worked out in beginFrame, so repeated calls in a frame give the same value.
    return axisOut_[size_t(i)];
}

// Like axis but without the ramp, so keys alone give -1, 0 or 1 at once.
float Input::axisRaw(std::string_view name) const {
    int i = findAxis(name);
    if (i < 0) {
        unknownControl("axis", name);
        return 0;
    }
    return axisRaw_[size_t(i)];
}

// ------------------------------------------------------------------ install

Input* installInput(Engine& engine, const std::string& bindingsPath) {
    auto input = std::make_shared<Input>();
    InputBindings b;
    std::string error;
    // A bad bindings file is logged and the input is installed all the same: direct key, mouse,
    // pad and touch queries work, while named controls are unknown.
    if (InputBindings::load(bindingsPath, b, error))
        input->setBindings(std::move(b));
    else
        log::errorf("input: {}", error);
    // Lets the destructor take this system off the engine again.
    input->engine_ = &engine;
    // The engine's service entry keeps the object alive; the caller gets a plain pointer that does
    // not own it.
    engine.setService<Input>(input);
    engine.addSystem(input.get());
    return input.get();
}

// Applies the dead zone to the length of the stick vector and keeps its direction. The rest is
// stretched to start from 0: with deadZone 0.2, length 0.6 becomes 0.4 / 0.8 = 0.5 and length 1
// stays 1. Longer input is not clamped, and deadZone must be below 1 because of the divisor.
Vec2 radialDeadZone(Vec2 v, float deadZone) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y);
    if (m < deadZone) return {0, 0};
    // With a deadZone of 0 a resting stick gets past the test above, and this avoids dividing by
    // its zero length.
    const Vec2 dir = m <= 0.00001f ? Vec2{0, 0} : v / m;
    return dir * ((m - deadZone) / (1 - deadZone));
}

}  // namespace sl
