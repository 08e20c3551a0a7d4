// Per-frame input state: touches, keys, mouse, gamepads, and the named buttons and axes of the
// bindings file. Platform events (SDL, or injected by tests and scripts) are queued as they come
// and applied at the start of the next frame, so every component sees one consistent picture
// for the whole frame.
//
// Frame model: beginFrame() clears last frame's edges (down/up, touch Began/Ended, deltas),
// applies the queued events in order, then updates the named axes. A key pressed and released
// between two frames still reports keyDown and keyUp in that one frame.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace sl {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;           // stable while the finger is down; the desktop mouse is kMouseTouchId
    Vec2 position{0, 0};  // window pixels, origin top-left, y down
    Vec2 delta{0, 0};     // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
    Vec2 startPosition{0, 0};
};

// The left mouse button acts as one finger on desktop, so touch controls work there too.
constexpr int kMouseTouchId = -1;

// Keys by layout-independent position. Key::Escape is also the phone's back key.
enum class Key : uint16_t {
    Unknown = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Escape,
    Enter,
    Space,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Up,
    Down,
    Left,
    Right,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Apostrophe,
    Comma,
    Period,
    Slash,
    Backslash,
    Grave,
    CapsLock,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadEnter,
    KeypadPlus,
    KeypadMinus,
    Count
};

// Names as written in the bindings file ("A", "1", "Space", "Left Shift", "Escape", "F1", ...).
// Case-insensitive; Key::Unknown when the name is not a key.
Key keyFromName(std::string_view name);
const char* keyName(Key key);

enum class MouseButton : uint8_t { Left, Right, Middle, Count };

// LeftTrigger and RightTrigger are the analogue triggers read as buttons: held once pulled past
// kTriggerPress, let go below kTriggerRelease, so a trigger can fire or aim like a key.
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
    Count
};
constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.3f;

// Sticks read -1..1 with up and right positive; triggers 0..1. The D-pad axes are derived from
// the D-pad buttons (right/up +1, left/down -1).
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, DpadX, DpadY, Count };

// A bindings file: named buttons (any of several controls) and named axes (a button pair with a
// keyboard-style ramp, and/or an analogue source).
struct InputBindings {
    struct Control {
        enum Kind : uint8_t { KeyControl, MouseControl, PadControl } kind = KeyControl;
        uint8_t code = 0;  // Key, MouseButton or PadButton
    };
    struct Button {
        std::string name;
        std::vector<Control> controls;
    };
    enum class Motion : uint8_t {
        None,
        MouseX,
        MouseY,
        MouseWheel,
        PadLeftX,
        PadLeftY,
        PadRightX,
        PadRightY,
        PadLeftTrigger,
        PadRightTrigger,
        PadDpadX,
        PadDpadY
    };
    struct Axis {
        std::string name;
        std::vector<Control> positive, negative;
        float gravity = 3;      // per second back towards 0 when neither side is held
        float sensitivity = 3;  // per second towards the held side (button pairs)
        float scale = 1;        // multiplies the analogue source (mouse pixels, stick deflection)
        bool snap = true;       // reversing direction jumps through 0 at once
        Motion motion = Motion::None;
        float dead = 0;  // analogue values with a smaller magnitude read 0
        bool invert = false;
    };
    std::vector<Button> buttons;
    std::vector<Axis> axes;

    // Parses bindings JSON text; `file` names the source in errors, which read
    // "<file>: button 'Crouch': unknown key 'Ctrll'". Returns false and fills `error`.
    static bool parse(std::string_view text, const std::string& file, InputBindings& out, std::string& error);
    static bool load(const std::string& path, InputBindings& out, std::string& error);
};

class Input final : public System {
public:
    Input();
    ~Input() override;

    // The installed input service, or null.
    static Input* of(Engine& engine) { return engine.service<Input>(); }

    int priority() const override { return -1000; }  // first: everything else reads this frame's state
    void beginFrame(Engine& engine) override;

    // --- bindings ---
    void setBindings(InputBindings bindings);
    const InputBindings& bindings() const { return bindings_; }
    // Named buttons: true while any bound control is held / in the frame one went down / up.
    // Unknown names read false and log once.
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    // Named axes, smoothed (button pairs ramp by sensitivity and gravity); raw: no ramp, -1/0/1
    // for button pairs. Unknown names read 0 and log once.
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;
    bool hasButton(std::string_view name) const;
    bool hasAxis(std::string_view name) const;

    // --- keys ---
    bool key(Key k) const;      // held
    bool keyDown(Key k) const;  // went down this frame
    bool keyUp(Key k) const;    // went up this frame
    bool key(std::string_view name) const { return key(keyFromName(name)); }
    bool keyDown(std::string_view name) const { return keyDown(keyFromName(name)); }
    bool keyUp(std::string_view name) const { return keyUp(keyFromName(name)); }
    bool anyKeyDown() const;
    // The back key (Escape on desktop, the system back button on phones) went down this frame.
    bool backDown() const { return keyDown(Key::Escape); }
    // A menu's "go back": the back key or the bound "Menu Back" button (a pad's B). Screens with a
    // back action read this; the mission reads backDown, where B is a game control.
    bool menuBackDown() const { return backDown() || (hasButton("Menu Back") && buttonDown("Menu Back")); }
    bool menuBack() const { return key(Key::Escape) || (hasButton("Menu Back") && button("Menu Back")); }

    // --- mouse ---
    Vec2 mousePosition() const { return mousePos_; }  // window pixels, origin top-left
    Vec2 mouseDelta() const { return mouseDelta_; }   // pixels moved this frame, y down
    float mouseWheel() const { return wheel_; }       // notches this frame, up positive
    bool mouseButton(MouseButton b) const;
    bool mouseButtonDown(MouseButton b) const;
    bool mouseButtonUp(MouseButton b) const;
    bool mouseAsTouch = true;  // the left button reports as touch kMouseTouchId

    // --- touches ---
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* touch(int id) const;
    int touchCount() const { return static_cast<int>(touches_.size()); }

    // --- gamepads (all connected pads merged) ---
    bool padButton(PadButton b) const;
    bool padButtonDown(PadButton b) const;
    bool padButtonUp(PadButton b) const;
    float padAxis(PadAxis a) const;
    int padCount() const { return padCount_; }

    // --- injection (tests, scripts, the autopilot); applied at the next beginFrame ---
    void injectKey(Key k, bool down);
    void injectTouch(int id, TouchPhase phase, Vec2 position);
    void injectMouseMove(Vec2 position);
    void injectMouseButton(MouseButton b, bool down, Vec2 position);
    void injectMouseButton(MouseButton b, bool down) { injectMouseButton(b, down, mousePos_); }
    void injectWheel(float notches);
    void injectPadButton(PadButton b, bool down);
    void injectPadAxis(PadAxis a, float value);
    // Focus lost: every held control is released and every touch cancelled.
    void releaseAll();

    // --- recording and replay: every event that reaches the service, by frame number ---
    // A replayed file feeds the same events at the same frames, so a headless run with the same
    // seed repeats a recorded session exactly.
    void startRecording() { recording_ = true; }
    bool saveRecording(const std::string& path, std::string& error) const;
    bool loadReplay(const std::string& path, std::string& error);
    size_t recordedEvents() const;

    // --- platform ---
    // Translates one SDL event into queued input. Mouse events that SDL synthesises from touches
    // (and touches it synthesises from the mouse) are ignored, so a press counts once.
    void handleSdlEvent(const SDL_Event& event);
    // Sets the SDL hints that keep touch and mouse apart; call before SDL_Init.
    static void configureSdlHints();
    void setWindowSize(int width, int height) { windowSize_ = {float(width), float(height)}; }
    Vec2 windowSize() const { return windowSize_; }

private:
    struct Event;
    struct TouchState;
    struct AxisState;
    void apply(const Event& e);
    void touchEvent(int id, TouchPhase phase, Vec2 pos);
    bool controlHeld(const InputBindings::Control& c) const;
    bool controlDown(const InputBindings::Control& c) const;
    bool controlUp(const InputBindings::Control& c) const;
    float motionValue(InputBindings::Motion m) const;
    void updateAxes(float dt);
    const InputBindings::Button* findButton(std::string_view name) const;
    int findAxis(std::string_view name) const;
    void closePads();
    void record(uint64_t frame);
    void replayInto(uint64_t frame);
    struct Recorded;
    std::vector<Recorded> recorded_, replay_;
    size_t replayNext_ = 0;
    bool recording_ = false, replaying_ = false;

    static constexpr size_t kKeys = size_t(Key::Count);
    static constexpr size_t kMouse = size_t(MouseButton::Count);
    static constexpr size_t kPadButtons = size_t(PadButton::Count);
    static constexpr size_t kPadAxes = size_t(PadAxis::Count);

    InputBindings bindings_;
    std::vector<float> axisValue_, axisRaw_, axisOut_;  // ramp state, raw and reported values
    std::vector<Event> queue_;
    std::vector<Event> carry_;  // touch events held for the next frame (a tap within one frame)
    std::vector<Event> applying_;
    std::vector<Touch> touches_;
    std::array<bool, kKeys> keyHeld_{}, keyDown_{}, keyUp_{};
    std::array<bool, kMouse> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, kPadButtons> padHeld_{}, padDown_{}, padUp_{};
    std::array<float, kPadAxes> padAxis_{};
    Vec2 mousePos_{0, 0}, mouseDelta_{0, 0}, windowSize_{1280, 720};
    float wheel_ = 0;
    int padCount_ = 0;
    std::vector<void*> pads_;   // SDL_GameController*, opened as they connect
    Engine* engine_ = nullptr;  // the loop this system is hooked into
    friend Input* installInput(Engine&, const std::string&);
};

// A stick's radial dead zone: deflections shorter than `deadZone` read zero, the rest are
// rescaled to start at 0 at its edge and reach 1 at full deflection, keeping their direction.
Vec2 radialDeadZone(Vec2 v, float deadZone);

// Creates the input service, loads the bindings (a bad file is logged and leaves no named
// controls) and hooks it into the loop. Returns the service.
Input* installInput(Engine& engine, const std::string& bindingsPath);

}  // namespace sl
