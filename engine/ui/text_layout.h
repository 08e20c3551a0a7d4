// Lays formatted text out into glyph quads inside a box: line breaks, word wrap, alignment,
// per-run colour, face and size. Pure arithmetic over the font metrics, so it runs headless.
#pragma once

#include "engine/render/draw2d.h"
#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"

#include <string>
#include <vector>

namespace sl {

class FontLibrary;

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// "TopLeft", "Top", ..., "Center", ..., "BottomRight"; false for any other name.
bool parseTextAlign(std::string_view name, TextAlign& out);

// One glyph placed on screen.
struct GlyphQuad {
    Rect rect;  // pixels
    Vec2 uv0, uv1;
    Color color;
    bool bold = false;  // which face's atlas
};

// How to lay a text out.
struct TextLayoutParams {
    float size = 36;      // pixels (already scaled from canvas units)
    float unitScale = 1;  // pixels per canvas unit, for <size=N> runs
    TextAlign align = TextAlign::TopLeft;
    bool wrap = true;       // break lines at spaces to fit the box width
    float lineSpacing = 1;  // multiple of the font's line height
    FontFace face = FontFace::Text;
};

// What the laid-out text measures.
struct TextLayoutResult {
    Vec2 size{0};  // width of the widest line, height of all lines
    int lines = 0;
};

// Clears `out` and fills it with the quads of `runs` laid out in `box`.
TextLayoutResult layoutText(const std::vector<TextRun>& runs, const FontLibrary& fonts, const Rect& box,
                            const TextLayoutParams& p, std::vector<GlyphQuad>& out);

}  // namespace sl
