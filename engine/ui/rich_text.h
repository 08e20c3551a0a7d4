// Rich-text markup in interface texts: <color=#rrggbb> (also #rgb, #rrggbbaa, quoted values and
// a few colour names), <b>, <i> and <size=N>, each closed by its </tag>. Recognised tags become
// formatting and are never drawn as characters; anything else in angle brackets ("<3", "a < b")
// stays literal text.
#pragma once

#include "engine/core/math.h"

#include <string>
#include <string_view>
#include <vector>

namespace sl {

// A stretch of text with one formatting.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    float size = 0;  // 0: the text's own size; otherwise the <size> value (canvas units)
};

// Splits `markup` into runs; text outside any <color> gets `base`. Adjacent runs with the same
// formatting are merged, empty runs dropped.
std::vector<TextRun> parseRichText(std::string_view markup, Color base);
// The same into `runs` (cleared first), reusing its storage.
void parseRichText(std::string_view markup, Color base, std::vector<TextRun>& runs);
// The same text with every recognised tag removed (for logs, measuring, plain widgets).
std::string stripRichText(std::string_view markup);
// "#rgb", "#rrggbb", "#rrggbbaa" or a name (red, green, blue, white, black, yellow, cyan, magenta,
// grey/gray, orange); false when it is none of those.
bool parseColorValue(std::string_view text, Color& out);

}  // namespace sl
