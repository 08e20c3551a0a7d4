// Key names as they appear in the bindings file and in diagnostics.
#include "engine/input/input.h"

#include <cctype>
#include <string>

namespace sl {

namespace {

// Maps between Key values and their names. The table is indexed by Key, so its entries must follow
// the enum's order exactly; a key added to one needs the same place in the other. keyName indexes
// it directly, while keyFromName folds the input and searches the table, then the aliases.
const char* const kNames[size_t(Key::Count)] = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Escape", "Enter", "Space", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "Page Up", "Page Down",
    "Up", "Down", "Left", "Right",
    "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",
    "-", "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`", "Caps Lock",
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7",
    "Keypad 8", "Keypad 9", "Keypad Enter", "Keypad +", "Keypad -",
};

// Lower case without spaces, so "Left Shift", "left shift" and "LeftShift" are one name.
std::string fold(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Underscores are dropped too, so "Page_Up" folds to "pageup". tolower is undefined for
    // negative values, hence the unsigned char cast.
    for (char c : s)
        if (c != ' ' && c != '_') out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

struct Alias {
    const char* name;
    Key key;
};
// Compared with already folded input, so names here must be lower case without spaces or
// underscores.
const Alias kAliases[] = {
    {"return", Key::Enter},     {"esc", Key::Escape},          {"back", Key::Escape},
    {"uparrow", Key::Up},       {"downarrow", Key::Down},      {"leftarrow", Key::Left},
    {"rightarrow", Key::Right}, {"leftcontrol", Key::LeftCtrl}, {"rightcontrol", Key::RightCtrl},
    {"pageup", Key::PageUp},    {"pagedown", Key::PageDown},
};

}  // namespace

Key keyFromName(std::string_view name) {
    std::string f = fold(name);
    // Also catches names made only of spaces or underscores.
    if (f.empty()) return Key::Unknown;
    // Starts past Unknown. Each lookup folds table names until one matches, so passing a Key is
    // cheaper than a name.
    for (size_t i = 1; i < size_t(Key::Count); ++i)
        if (fold(kNames[i]) == f) return Key(i);
    for (const Alias& a : kAliases)
        if (f == a.name) return a.key;
    return Key::Unknown;
}

const char* keyName(Key key) {
    // Key::Count and larger values give "Unknown" instead of reading past the table.
    size_t i = size_t(key);
    return i < size_t(Key::Count) ? kNames[i] : "Unknown";
}

}  // namespace sl
