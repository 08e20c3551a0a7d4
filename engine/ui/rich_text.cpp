/*
 * Scans markup from left to right and cuts it into runs at the tags it recognises. readTag()
 * decides whether a '<' starts a tag. If it does, parseRichText() first appends the text before it
 * in the old style, then updates the colour and size stacks or the bold and italic counters and
 * derives the new style from them. A '<' that starts no tag is stepped over and stays in the
 * pending text. stripRichText() joins the text of the same runs.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace sl {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower() is undefined for negative values, which a plain char may hold for bytes outside
    // ASCII, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view unquote(std::string_view v) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind { None, ColorOpen, ColorClose, BoldOpen, BoldClose, ItalicOpen, ItalicClose, SizeOpen, SizeClose };

struct Tag {
    TagKind kind = TagKind::None;
    Color color;
    float size = 0;
    size_t length = 0;  // characters the tag spans, brackets included
};

// Reads a tag starting at `s[0] == '<'`; kind None when it is not one we understand.
Tag readTag(std::string_view s) {
    Tag t;
    size_t close = s.find('>');
    if (close == std::string_view::npos) return t;
    std::string_view body = s.substr(1, close - 1);
    // Set even when kind stays None, so the caller must check kind before skipping this far.
    t.length = close + 1;
    // Names ignore case but not spaces: an upper-case B works, while a space before the name
    // leaves the tag literal.
    const std::string name = lower(body.substr(0, body.find('=')));
    const bool hasValue = body.find('=') != std::string_view::npos;
    const std::string_view value = hasValue ? unquote(body.substr(body.find('=') + 1)) : std::string_view{};
    if (name == "color" && hasValue && parseColorValue(value, t.color))
        t.kind = TagKind::ColorOpen;
    else if (name == "/color" && !hasValue)
        t.kind = TagKind::ColorClose;
    else if (name == "b" && !hasValue)
        t.kind = TagKind::BoldOpen;
    else if (name == "/b" && !hasValue)
        t.kind = TagKind::BoldClose;
    else if (name == "i" && !hasValue)
        t.kind = TagKind::ItalicOpen;
    else if (name == "/i" && !hasValue)
        t.kind = TagKind::ItalicClose;
    else if (name == "size" && hasValue) {
        // strtof rather than from_chars: not every standard library has the float overload.
        const std::string text(value);
        char* end = nullptr;
        // strtof() would skip leading spaces and accept a plus sign, so both are refused here. The
        // end check below then rejects trailing text such as 12px, and v > 0 rejects zero and
        // negative sizes.
        const bool plain = !text.empty() && !std::isspace(static_cast<unsigned char>(text[0])) && text[0] != '+';
        const float v = plain ? std::strtof(text.c_str(), &end) : 0.0f;
        if (plain && end == text.c_str() + text.size() && v > 0) {
            t.kind = TagKind::SizeOpen;
            t.size = v;
        }
    } else if (name == "/size" && !hasValue)
        t.kind = TagKind::SizeClose;
    return t;
}

struct Style {
    Color color;
    bool bold = false, italic = false;
    float size = 0;
    bool same(const TextRun& r) const {
        return r.color == color && r.bold == bold && r.italic == italic && r.size == size;
    }
};

}  // namespace

// out is written just on success, so the caller's colour survives a failed parse.
bool parseColorValue(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') {
        std::string_view h = text.substr(1);
        if (h.size() != 3 && h.size() != 6 && h.size() != 8) return false;
        int d[8];
        for (size_t i = 0; i < h.size(); ++i)
            if ((d[i] = hexDigit(h[i])) < 0) return false;
        auto byte = [&](size_t i) { return (d[i] * 16 + d[i + 1]) / 255.0f; };
        // A single digit stands for itself doubled: 8 * 17 is 136, the same value as the pair 88.
        if (h.size() == 3) {
            out = {d[0] * 17 / 255.0f, d[1] * 17 / 255.0f, d[2] * 17 / 255.0f, 1};
        } else {
            out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
        }
        return true;
    }
    static const struct {
        const char* name;
        Color c;
    } names[] = {{"red", {1, 0, 0}},
                 {"green", {0, 0.5f, 0}},
                 {"lime", {0, 1, 0}},
                 {"blue", {0, 0, 1}},
                 {"white", {1, 1, 1}},
                 {"black", {0, 0, 0}},
                 {"yellow", {1, 0.92f, 0.016f}},
                 {"cyan", {0, 1, 1}},
                 {"magenta", {1, 0, 1}},
                 {"grey", {0.5f, 0.5f, 0.5f}},
                 {"gray", {0.5f, 0.5f, 0.5f}},
                 {"orange", {1, 0.65f, 0}}};
    const std::string l = lower(text);
    for (auto& n : names)
        if (l == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

std::vector<TextRun> parseRichText(std::string_view markup, Color base) {
    std::vector<TextRun> runs;
    parseRichText(markup, base, runs);
    return runs;
}

void parseRichText(std::string_view markup, Color base, std::vector<TextRun>& runs) {
    // markup must not point into the text of runs, since clearing them would destroy it before it
    // is read.
    runs.clear();
    // Kept between calls: a label whose text changes every second re-parses without allocating.
    static thread_local std::vector<Color> colors;
    static thread_local std::vector<float> sizes;
    // Unclosed tags leave entries behind from the previous call, so both stacks are emptied before
    // use.
    colors.clear();
    sizes.clear();
    int bold = 0, italic = 0;
    Style cur{base};
    // Extends the last run when the style matches. An empty bold pair between two plain letters
    // therefore yields one run: the empty piece is dropped and the style is plain again by the
    // second letter.
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (runs.empty() || !cur.same(runs.back()))
            runs.push_back({std::string(), cur.color, cur.bold, cur.italic, cur.size});
        runs.back().text.append(piece);
    };
    size_t i = 0, plainFrom = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        Tag t = readTag(markup.substr(i));
        if (t.kind == TagKind::None) {
            // Moves on by one character rather than past the next '>', because a real tag may
            // begin in between, as when a bold tag follows a literal "a < b".
            ++i;
            continue;
        }
        append(markup.substr(plainFrom, i - plainFrom));
        switch (t.kind) {
            case TagKind::ColorOpen:
                colors.push_back(t.color);
                break;
            case TagKind::ColorClose:
                // A stray closing tag finds the stack empty and changes nothing.
                if (!colors.empty()) colors.pop_back();
                break;
            case TagKind::BoldOpen:
                ++bold;
                break;
            case TagKind::BoldClose:
                // Counting lets nested bold tags close one at a time, and the floor of 0 keeps a
                // stray close from cancelling a later open.
                bold = std::max(0, bold - 1);
                break;
            case TagKind::ItalicOpen:
                ++italic;
                break;
            case TagKind::ItalicClose:
                italic = std::max(0, italic - 1);
                break;
            case TagKind::SizeOpen:
                sizes.push_back(t.size);
                break;
            case TagKind::SizeClose:
                if (!sizes.empty()) sizes.pop_back();
                break;
            case TagKind::None:
                break;
        }
        // Closing a tag brings back the enclosing value: with blue nested in red, the first close
        // returns to red and the second to base.
        cur.color = colors.empty() ? base : colors.back();
        cur.bold = bold > 0;
        cur.italic = italic > 0;
        cur.size = sizes.empty() ? 0 : sizes.back();
        i += t.length;
        plainFrom = i;
    }
    // Adds what follows the last tag, or the whole markup when no tag was found.
    append(markup.substr(plainFrom));
}

std::string stripRichText(std::string_view markup) {
    std::string out;
    // The base colour has no effect here, since just the text of the runs is used.
    for (const TextRun& r : parseRichText(markup, Color::white())) out += r.text;
    return out;
}

}  // namespace sl
