/*
 * Turns formatted runs into positioned glyph quads in three passes. The runs are first flattened
 * into one array of characters with their scale and advance, that array is then cut into lines,
 * and the lines are finally placed in the box by the alignment factors. Lines refer to characters
 * by index, so the array must not change once breaking starts. The scratch arrays are kept per
 * thread and refilled by each call.
 */
#include "engine/ui/text_layout.h"

#include "engine/ui/font.h"

namespace sl {

// Matching is exact, including case, and `out` keeps its value when no name fits.
bool parseTextAlign(std::string_view name, TextAlign& out) {
    static const struct {
        const char* n;
        TextAlign a;
    } table[] = {{"TopLeft", TextAlign::TopLeft},        {"Top", TextAlign::Top},
                 {"TopRight", TextAlign::TopRight},      {"Left", TextAlign::Left},
                 {"Center", TextAlign::Center},          {"Right", TextAlign::Right},
                 {"BottomLeft", TextAlign::BottomLeft},  {"Bottom", TextAlign::Bottom},
                 {"BottomRight", TextAlign::BottomRight}};
    for (auto& e : table)
        if (name == e.n) {
            out = e.a;
            return true;
        }
    return false;
}

namespace {

struct Char {
    uint32_t cp;
    const Glyph* g;
    float scale;  // pixels per baked pixel
    float advance;
    Color color;
    bool bold;
};

// A line's range leaves out the newline or space it was broken at, so that character is neither
// measured nor drawn.
struct Line {
    size_t begin, end;  // chars [begin, end)
    float width = 0;
    float ascent = 0, height = 0;
};

// Share of the free width that goes to the left of a line: in a box 200 wide, a line of 120 starts
// at 0, 40 or 80.
float columnFactor(TextAlign a) {
    switch (a) {
        case TextAlign::Top:
        case TextAlign::Center:
        case TextAlign::Bottom:
            return 0.5f;
        case TextAlign::TopRight:
        case TextAlign::Right:
        case TextAlign::BottomRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

float rowFactor(TextAlign a) {
    switch (a) {
        case TextAlign::Left:
        case TextAlign::Center:
        case TextAlign::Right:
            return 0.5f;
        case TextAlign::BottomLeft:
        case TextAlign::Bottom:
        case TextAlign::BottomRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

}  // namespace

TextLayoutResult layoutText(const std::vector<TextRun>& runs, const FontLibrary& fonts, const Rect& box,
                            const TextLayoutParams& p, std::vector<GlyphQuad>& out) {
    out.clear();
    TextLayoutResult result;
    // `out` is already cleared here, so without a font the caller gets no quads and a zero size.
    if (!fonts.regular(p.face)) return result;

    // Scratch kept between calls, so relaying a changed label allocates nothing.
    static thread_local std::vector<Char> chars;
    chars.clear();
    for (const TextRun& r : runs) {
        const Font* f = r.bold ? fonts.bold(p.face) : fonts.regular(p.face);
        // A run's own size is in canvas units and still needs scaling, while p.size is already in
        // pixels: 20 at a unitScale of 1.5 gives 30.
        const float px = r.size > 0 ? r.size * p.unitScale : p.size;
        const float s = px / Font::kBakeSize;
        for (size_t i = 0; i < r.text.size();) {
            // Moves i past the bytes it read, which is why the loop has no step of its own.
            uint32_t cp = nextCodepoint(r.text, i);
            if (cp == '\r') continue;
            const Glyph& g = f->glyph(cp == '\t' ? ' ' : cp);
            // A newline stays in the array as a break marker with no width. A tab is stored as a
            // space, so lines can wrap at it and it is trimmed like one.
            chars.push_back({cp == '\t' ? ' ' : cp, &g, s, cp == '\n' ? 0 : g.advance * s, r.color, r.bold});
        }
    }
    const Font& base = *fonts.regular(p.face);

    // Break into lines: hard breaks always, soft breaks at the last space that still fits.
    static thread_local std::vector<Line> lines;
    lines.clear();
    size_t start = 0;
    // The bound includes chars.size(), so empty text still yields one line and "a\n" yields two,
    // the second one empty.
    while (start <= chars.size()) {
        Line ln{start, start};
        float w = 0;
        size_t lastSpace = SIZE_MAX;
        size_t i = start;
        for (; i < chars.size() && chars[i].cp != '\n'; ++i) {
            // A space never forces a break, and a line takes at least one character however narrow
            // the box is; without that the loop would not advance. The 0.01 absorbs rounding when
            // text fits exactly.
            if (p.wrap && box.w > 0 && w + chars[i].advance > box.w + 0.01f && i > start && chars[i].cp != ' ') {
                break;
            }
            if (chars[i].cp == ' ') lastSpace = i;
            w += chars[i].advance;
        }
        size_t next;
        if (i < chars.size() && chars[i].cp == '\n') {
            ln.end = i;
            next = i + 1;
        } else if (i < chars.size()) {  // soft break
            // With characters 10 wide and a box of 35, "ab cd" overflows at 'c': the line ends at
            // the space and the next starts after it. With no space past the line's first
            // character, the word itself is split at i.
            if (lastSpace != SIZE_MAX && lastSpace > start) {
                ln.end = lastSpace;
                next = lastSpace + 1;
            } else {
                ln.end = i;
                next = i;
            }
        } else {
            ln.end = i;
            next = chars.size() + 1;
        }
        // Trailing spaces do not count towards alignment.
        size_t visibleEnd = ln.end;
        while (visibleEnd > ln.begin && chars[visibleEnd - 1].cp == ' ') --visibleEnd;
        float maxScale = 0;
        for (size_t k = ln.begin; k < ln.end; ++k) {
            if (k < visibleEnd) ln.width += chars[k].advance;
            maxScale = std::max(maxScale, chars[k].scale);
        }
        // An empty line has no characters to take a scale from, so it gets the height of the
        // default size.
        if (maxScale == 0) maxScale = p.size / Font::kBakeSize;
        // The regular face sets the metrics even for bold runs, so both share a baseline. The
        // largest character decides for the whole line.
        ln.ascent = base.ascent() * maxScale;
        ln.height = base.lineHeight() * maxScale * p.lineSpacing;
        lines.push_back(ln);
        start = next;
        if (next > chars.size()) break;
    }

    float total = 0;
    for (const Line& ln : lines) {
        total += ln.height;
        result.size.x = std::max(result.size.x, ln.width);
    }
    result.size.y = total;
    result.lines = static_cast<int>(lines.size());

    // Text taller than its box makes the free space negative: 120 in a box of 100, centred, starts
    // 10 above the top edge.
    float y = box.y + (box.h - total) * rowFactor(p.align);
    for (const Line& ln : lines) {
        float x = box.x + (box.w - ln.width) * columnFactor(p.align);
        const float baseline = y + ln.ascent;
        for (size_t k = ln.begin; k < ln.end; ++k) {
            const Char& c = chars[k];
            if (c.cp != ' ' && c.g->present) {
                const Vec2 a = Vec2(x, baseline) + c.g->offset0 * c.scale;
                const Vec2 b = Vec2(x, baseline) + c.g->offset1 * c.scale;
                out.push_back({{a.x, a.y, b.x - a.x, b.y - a.y}, c.g->uv0, c.g->uv1, c.color, c.bold});
            }
            x += c.advance;
        }
        y += ln.height;
    }
    return result;
}

}  // namespace sl
