// SDL events to queued input: keyboard, mouse, touch fingers and game controllers.
#include "engine/input/input.h"

#include "engine/core/log.h"

#include <SDL.h>

namespace sl {

namespace {

// Turns SDL events into queued input. handleSdlEvent switches on the event type, the small mapping
// helpers translate SDL codes into this engine's enums, and the result goes through the same
// inject calls that tests and scripts use, so it takes effect at the next beginFrame. The
// exceptions are the list of open controllers, its count and the window size, which change at
// once. Codes without a mapping are dropped. configureSdlHints has to run before SDL_Init, and the
// device id checks in handleSdlEvent back it up.
Key fromScancode(SDL_Scancode s) {
    // The range cases need both enums to run consecutively: SDL_SCANCODE_3 is 2 past
    // SDL_SCANCODE_1, giving Num1 + 2 = Num3. SDL places 0 after 9, on the main row and the keypad
    // alike, while Key places it before 1, so both zeros are handled in the switch.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Key(int(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Key(int(Key::Num1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return Key(int(Key::Keypad1) + (s - SDL_SCANCODE_KP_1));
    switch (s) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return Key::Escape;  // the phone's back button
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_GRAVE: return Key::Grave;
    case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    default: return Key::Unknown;
    }
}

// Leaves `out` untouched and returns false for other buttons, such as the side buttons, so callers
// must test the result before reading it.
bool fromSdlMouse(uint8_t b, MouseButton& out) {
    switch (b) {
    case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
    default: return false;
    }
}

// The triggers have no case here because SDL reports them as axes. On false `out` is not set.
bool fromSdlPadButton(uint8_t b, PadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = PadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = PadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = PadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    default: return false;
    }
}

}  // namespace

void Input::configureSdlHints() {
    // Fingers are read as fingers and the mouse as the mouse; without this SDL mirrors each into
    // the other and one press would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// pads_ owns the open handles. Clearing it right after closing them keeps a later removal event
// from touching a closed controller.
void Input::closePads() {
    for (void* p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
    pads_.clear();
    padCount_ = 0;
}

void Input::handleSdlEvent(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The system repeats key-down while a key is held; dropping the repeats leaves one press
        // event per physical press.
        if (ev.key.repeat) return;
        Key k = fromScancode(ev.key.keysym.scancode);
        if (k != Key::Unknown) injectKey(k, ev.type == SDL_KEYDOWN);
        return;
    }
    case SDL_MOUSEMOTION:
        // A second guard beside the hints: motion that SDL made from a finger already arrives as a
        // finger event.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
        injectMouseMove({float(ev.motion.x), float(ev.motion.y)});
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) return;
        // Stays uninitialised until fromSdlMouse succeeds, so it is read only inside the if.
        MouseButton b;
        if (fromSdlMouse(ev.button.button, b))
            injectMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN, {float(ev.button.x), float(ev.button.y)});
        return;
    }
    case SDL_MOUSEWHEEL: {
        // preciseY carries fractions of a notch from smooth wheels and trackpads. With a flipped
        // ("natural") direction SDL reports the opposite sign, so -1 becomes 1 and up stays
        // positive.
        float y = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        injectWheel(y);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
        // SDL gives finger positions as fractions of the window, so a size is needed to get
        // pixels. The stored size is the fallback when the event names no known window or the
        // window reports a zero dimension.
        Vec2 size = windowSize_;
        if (SDL_Window* w = SDL_GetWindowFromID(ev.tfinger.windowID)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) size = {float(ww), float(wh)};
        }
        TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                     : TouchPhase::Moved;
        // Finger ids are 64-bit and unique only per device; fold the device in and keep them
        // clear of the mouse's id.
        int id = int((uint64_t(ev.tfinger.fingerId) ^ (uint64_t(ev.tfinger.touchId) << 16)) & 0x3fffffff);
        // The mask limits the id to 0..0x3fffffff, so it cannot equal kMouseTouchId (-1). Finger 5
        // on device 1 becomes 5 ^ 65536 = 65541. For the position, x = 0.25 in a window 1280 wide
        // gives 320.
        injectTouch(id, phase, {ev.tfinger.x * size.x, ev.tfinger.y * size.y});
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index, as SDL_GameControllerOpen expects; the removal
        // event carries an instance id instead. SDL sends button and axis events only for opened
        // controllers. A failed open returns null and adds nothing.
        if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
            pads_.push_back(c);
            padCount_ = int(pads_.size());
            // SDL may have no name for a controller and return null, hence the "?".
            log::infof("input: game controller '{}' connected", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
        }
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (size_t i = 0; i < pads_.size(); ++i) {
            auto* c = static_cast<SDL_GameController*>(pads_[i]);
            // Compares instance ids, which stay with a controller while it is connected, whereas
            // device indices shift as others come and go.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == ev.cdevice.which) {
                SDL_GameControllerClose(c);
                // Erasing moves the later entries down, so the loop stops here instead of going on
                // with a stale index.
                pads_.erase(pads_.begin() + long(i));
                break;
            }
        }
        padCount_ = int(pads_.size());
        // A pulled controller must not leave a button stuck down.
        for (size_t b = 0; b < kPadButtons; ++b)
            if (padHeld_[b]) injectPadButton(PadButton(b), false);
        // Axis values are shared by all pads, with no record of which pad set them, so each one is
        // zeroed. Without this, a stick held over when the cable came out would keep its last
        // value, since no further motion event would arrive.
        for (size_t a = 0; a < kPadAxes; ++a) injectPadAxis(PadAxis(a), 0);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadButton b;
        if (fromSdlPadButton(ev.cbutton.button, b)) injectPadButton(b, ev.type == SDL_CONTROLLERBUTTONDOWN);
        return;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // SDL axes run from -32768 to 32767. Dividing by 32767 makes full right exactly 1, but the
        // lowest value comes out just under -1, so it is clamped. Triggers run from 0 to 32767 and
        // land in 0..1.
        float v = std::max(-1.0f, float(ev.caxis.value) / 32767.0f);
        switch (ev.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: injectPadAxis(PadAxis::LeftX, v); break;
        // A stick pushed fully up arrives as -32768, is clamped to -1 and negated to 1, matching
        // PadAxis where up is positive.
        case SDL_CONTROLLER_AXIS_LEFTY: injectPadAxis(PadAxis::LeftY, -v); break;  // SDL: down positive
        case SDL_CONTROLLER_AXIS_RIGHTX: injectPadAxis(PadAxis::RightX, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: injectPadAxis(PadAxis::RightY, -v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: injectPadAxis(PadAxis::LeftTrigger, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: injectPadAxis(PadAxis::RightTrigger, v); break;
        default: break;
        }
        return;
    }
    case SDL_WINDOWEVENT:
        // SIZE_CHANGED covers resizes by the user and by the program. Losing focus releases
        // everything because the key-up for a key held at that moment may go to another window,
        // which would leave it stuck down here.
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setWindowSize(ev.window.data1, ev.window.data2);
        else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        return;
    default: return;
    }
}

}  // namespace sl
