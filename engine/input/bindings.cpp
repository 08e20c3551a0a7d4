// Reads the bindings file: named buttons and axes over keys, mouse and gamepad controls.
//
//   { "buttons": { "Crouch": ["C", "Left Ctrl", "Pad B"] },
//     "axes": { "Horizontal": { "negative": ["A", "Left"], "positive": ["D", "Right"],
//                               "gravity": 3, "sensitivity": 3, "snap": true },
//               "Mouse Scroll Wheel": { "motion": "Mouse Wheel", "scale": 0.1 } } }
#include "engine/content/json_util.h"
#include "engine/input/input.h"

#include <cctype>

namespace sl {

namespace {

using content::Json;
using Control = InputBindings::Control;
using Motion = InputBindings::Motion;

// Drops spaces and underscores and lowers the case, so "Left Ctrl", "left_ctrl" and "LeftCtrl" all
// become "leftctrl". The cast is needed because tolower is undefined for negative values other
// than EOF.
std::string fold(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '_') out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// A row of the control tables. parseControl compares name with folded text, so a name written here
// with a space, an underscore or a capital would not match.
struct Named {
    const char* name;
    uint8_t code;
};

// Each button has two spellings: "Mouse 1" is the right button and "Mouse 2" the middle one.
const Named kMouse[] = {
    {"mouseleft", uint8_t(MouseButton::Left)},     {"mouse0", uint8_t(MouseButton::Left)},
    {"mouseright", uint8_t(MouseButton::Right)},   {"mouse1", uint8_t(MouseButton::Right)},
    {"mousemiddle", uint8_t(MouseButton::Middle)}, {"mouse2", uint8_t(MouseButton::Middle)},
};

// The triggers stand here as buttons and again in kMotions as analogue values. Which one "Pad Left
// Trigger" means depends on whether it is in a control list or after "motion".
const Named kPad[] = {
    {"pada", uint8_t(PadButton::A)},
    {"padb", uint8_t(PadButton::B)},
    {"padx", uint8_t(PadButton::X)},
    {"pady", uint8_t(PadButton::Y)},
    {"padback", uint8_t(PadButton::Back)},
    {"padguide", uint8_t(PadButton::Guide)},
    {"padstart", uint8_t(PadButton::Start)},
    {"padleftstick", uint8_t(PadButton::LeftStick)},
    {"padrightstick", uint8_t(PadButton::RightStick)},
    {"padleftshoulder", uint8_t(PadButton::LeftShoulder)},
    {"padrightshoulder", uint8_t(PadButton::RightShoulder)},
    {"paddpadup", uint8_t(PadButton::DpadUp)},
    {"paddpaddown", uint8_t(PadButton::DpadDown)},
    {"paddpadleft", uint8_t(PadButton::DpadLeft)},
    {"paddpadright", uint8_t(PadButton::DpadRight)},
    {"padlefttrigger", uint8_t(PadButton::LeftTrigger)},
    {"padrighttrigger", uint8_t(PadButton::RightTrigger)},
};

// Names accepted after "motion", in folded form like the tables above.
const struct {
    const char* name;
    Motion motion;
} kMotions[] = {
    {"mousex", Motion::MouseX},
    {"mousey", Motion::MouseY},
    {"mousewheel", Motion::MouseWheel},
    {"padleftx", Motion::PadLeftX},
    {"padlefty", Motion::PadLeftY},
    {"padrightx", Motion::PadRightX},
    {"padrighty", Motion::PadRightY},
    {"padlefttrigger", Motion::PadLeftTrigger},
    {"padrighttrigger", Motion::PadRightTrigger},
    {"paddpadx", Motion::PadDpadX},
    {"paddpady", Motion::PadDpadY},
};

// Tries the mouse table, then the pad table, then the key names. The kind is stored beside the
// code because a code alone does not tell which device it belongs to. out is left untouched when
// nothing matches.
bool parseControl(const std::string& name, Control& out) {
    std::string f = fold(name);
    for (const Named& n : kMouse)
        if (f == n.name) {
            out = {Control::MouseControl, n.code};
            return true;
        }
    for (const Named& n : kPad)
        if (f == n.name) {
            out = {Control::PadControl, n.code};
            return true;
        }
    // Keys are looked up by the name as written, not by the folded one.
    Key k = keyFromName(name);
    if (k == Key::Unknown) return false;
    out = {Control::KeyControl, uint8_t(k)};
    return true;
}

// A control list: one name or an array of names.
bool parseControls(const Json& j, const std::string& where, std::vector<Control>& out, std::string& error) {
    // Parses one entry and appends it to out. Entries before a bad one stay in out, but parse then
    // discards its whole local result.
    auto one = [&](const Json& e) {
        if (!e.is_string()) {
            error = where + ": expected a key name, got " + content::typeName(e);
            return false;
        }
        Control c;
        if (!parseControl(e.get<std::string>(), c)) {
            error = where + ": unknown key '" + e.get<std::string>() + "'";
            return false;
        }
        out.push_back(c);
        return true;
    };
    if (j.is_array()) {
        // An empty array passes and adds nothing; for an axis, parseAxis then checks that
        // something else is bound.
        for (const Json& e : j)
            if (!one(e)) return false;
        return true;
    }
    return one(j);
}

// The message joins where (the axis) and key (the setting), so it points at the exact place in the
// file.
bool readFloat(const Json& j, const std::string& where, const char* key, float& out, std::string& error) {
    if (!content::readNumber(j, out)) {
        error = where + ": '" + key + "' expects a number, got " + content::typeName(j);
        return false;
    }
    return true;
}

// Takes only JSON true and false, so 1 or "true" is an error.
bool readBool(const Json& j, const std::string& where, const char* key, bool& out, std::string& error) {
    if (!j.is_boolean()) {
        error = where + ": '" + key + "' expects true or false, got " + content::typeName(j);
        return false;
    }
    out = j.get<bool>();
    return true;
}

// Fills the axis from one object and stops at the first bad setting. Settings that are not given
// keep the values the axis came with, and an unknown one is an error, so a misspelt "gravty" is
// reported instead of ignored.
bool parseAxis(const Json& j, const std::string& where, InputBindings::Axis& a, std::string& error) {
    if (!j.is_object()) {
        error = where + ": expected an object, got " + content::typeName(j);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        bool ok = true;
        if (k == "positive")
            ok = parseControls(v, where, a.positive, error);
        else if (k == "negative")
            ok = parseControls(v, where, a.negative, error);
        else if (k == "gravity")
            ok = readFloat(v, where, "gravity", a.gravity, error);
        else if (k == "sensitivity")
            ok = readFloat(v, where, "sensitivity", a.sensitivity, error);
        else if (k == "scale")
            ok = readFloat(v, where, "scale", a.scale, error);
        else if (k == "dead")
            ok = readFloat(v, where, "dead", a.dead, error);
        else if (k == "snap")
            ok = readBool(v, where, "snap", a.snap, error);
        else if (k == "invert")
            ok = readBool(v, where, "invert", a.invert, error);
        else if (k == "motion") {
            // A value that is not a string becomes empty text, which matches no row, so both kinds
            // of mistake end in the error below.
            std::string f = v.is_string() ? fold(v.get<std::string>()) : std::string();
            a.motion = Motion::None;
            for (const auto& m : kMotions)
                if (f == m.name) a.motion = m.motion;
            if (a.motion == Motion::None) {
                error = where + ": unknown motion " + (v.is_string() ? "'" + v.get<std::string>() + "'" : v.dump()) +
                        " (Mouse X, Mouse Y, Mouse Wheel, Pad Left X/Y, Pad Right X/Y, Pad Left/Right Trigger, "
                        "Pad Dpad X/Y)";
                ok = false;
            }
        } else {
            error = where + ": unknown setting '" + k + "'";
            ok = false;
        }
        if (!ok) return false;
    }
    // Checked after the loop, so the order of the settings does not matter. gravity and
    // sensitivity are ramp speeds and dead is compared with a magnitude, so negative values make
    // no sense there; scale may be negative.
    if (a.gravity < 0 || a.sensitivity < 0 || a.dead < 0) {
        error = where + ": gravity, sensitivity and dead must not be negative";
        return false;
    }
    // One side is enough: an axis with only "positive" keys moves between 0 and 1, or 0 and -1
    // when inverted.
    if (a.positive.empty() && a.negative.empty() && a.motion == Motion::None) {
        error = where + ": binds nothing (give positive/negative keys or a motion)";
        return false;
    }
    return true;
}

}  // namespace

// Builds the result in a local and moves it to out only at the end, so a failed parse leaves out
// as it was and the reason in error. Both sections are optional: {} gives empty bindings.
bool InputBindings::parse(std::string_view text, const std::string& file, InputBindings& out, std::string& error) {
    auto j = content::parseJsonText(std::string(text), file, error);
    if (!j) return false;
    InputBindings b;
    if (!j->is_object()) {
        error = file + ": expected an object with \"buttons\" and \"axes\"";
        return false;
    }
    for (auto it = j->begin(); it != j->end(); ++it) {
        if (it.key() == "buttons") {
            if (!it->is_object()) {
                error = file + ": \"buttons\" must be an object of name -> keys";
                return false;
            }
            for (auto bt = it->begin(); bt != it->end(); ++bt) {
                Button button{bt.key(), {}};
                if (!parseControls(bt.value(), file + ": button '" + bt.key() + "'", button.controls, error))
                    return false;
                b.buttons.push_back(std::move(button));
            }
        } else if (it.key() == "axes") {
            if (!it->is_object()) {
                error = file + ": \"axes\" must be an object of name -> axis";
                return false;
            }
            for (auto ax = it->begin(); ax != it->end(); ++ax) {
                Axis axis;
                axis.name = ax.key();
                if (!parseAxis(ax.value(), file + ": axis '" + ax.key() + "'", axis, error)) return false;
                b.axes.push_back(std::move(axis));
            }
        } else if (it.key() != "comment") {
            // A top-level "comment" is skipped whatever its value; other unknown sections are
            // errors.
            error = file + ": unknown section '" + it.key() + "' (expected \"buttons\" and \"axes\")";
            return false;
        }
    }
    out = std::move(b);
    return true;
}

bool InputBindings::load(const std::string& path, InputBindings& out, std::string& error) {
    auto j = content::readJsonFile(path, path, error);
    if (!j) return false;
    // Goes back through text, so a file meets the same checks as a string given to parse.
    return parse(j->dump(), path, out, error);
}

}  // namespace sl
