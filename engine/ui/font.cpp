/*
 * Bakes font files into glyph atlases on the CPU, picks a face for each style and splits UTF-8
 * text into the code points that glyphs are looked up by. Font::load() needs no renderer: it keeps
 * the pixels, and texture() uploads them when a renderer first asks. A Font holds that renderer as
 * a plain pointer, so releaseTextures() has to run before the renderer goes away. FontLibrary
 * fills its faces once, in its constructor, and regular() and bold() then choose among whatever
 * loaded.
 */
#include "engine/ui/font.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace sl {
namespace {

// Printable ASCII and Latin-1: every text the game shows (names, numbers, "Sorry", "%").
constexpr uint32_t kFirst = 32;
constexpr uint32_t kLast = 255;
// Slots 127 to 159 exist in glyphs_ but are not filled by the two Latin ranges, so glyph() answers
// '?' for them.
constexpr uint32_t kGap0 = 127, kGap1 = 160;  // DEL and the C1 controls are never drawn

// The icons the game's controls and menus use, by their names in the icon font.
struct IconName {
    const char* name;
    uint32_t codepoint;
};
// This table serves both the name lookup and the list of code points baked into the icon face, so
// a new icon needs only a row here.
constexpr IconName kIcons[] = {
    {"gps_fixed", 0xe1b3},
    {"center_focus_strong", 0xe3b4},
    {"zoom_in", 0xe8ff},
    {"autorenew", 0xe863},
    {"keyboard_double_arrow_up", 0xeacf},
    {"arrow_upward", 0xe5d8},
    {"keyboard_arrow_down", 0xe313},
    {"directions_run", 0xe566},
    {"pan_tool", 0xe925},
    {"touch_app", 0xe913},
    {"swap_horiz", 0xe8d4},
    {"pause", 0xe034},
    {"play_arrow", 0xe037},
    {"apps", 0xe5c3},
    {"star", 0xe838},
    {"privacy_tip", 0xf0dc},
    {"arrow_back", 0xe5c4},
    {"home", 0xe88a},
    {"replay", 0xe042},
    {"settings", 0xe8b8},
    {"lock", 0xe897},
    {"person", 0xe7fd},
    {"local_fire_department", 0xef55},
    {"my_location", 0xe55c},
    {"visibility", 0xe8f4},
    {"south", 0xf1e3},
    {"north_east", 0xf1e1},
    {"open_with", 0xe89f},
    {"close", 0xe5cd},
    {"check", 0xe5ca},
    {"videocam", 0xe04b},
    {"monetization_on", 0xe263},
    // Minimap icons of the pickups.
    {"medical_services", 0xf109},
    {"inventory_2", 0xe1a1},
    {"restaurant", 0xe56c},
    {"water_drop", 0xe798},
};

}  // namespace

// On false, out keeps the value it had.
bool parseFontFace(std::string_view name, FontFace& out) {
    if (name == "text")
        out = FontFace::Text;
    else if (name == "display")
        out = FontFace::Display;
    else if (name == "condensed")
        out = FontFace::Condensed;
    else if (name == "icon")
        out = FontFace::Icon;
    else
        return false;
    return true;
}

uint32_t iconCodepoint(std::string_view name) {
    for (const IconName& i : kIcons)
        if (name == i.name) return i.codepoint;
    return 0;
}

std::unique_ptr<Font> Font::load(const std::string& path, std::string& error, const std::vector<uint32_t>& extra) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read font '" + path + "'";
        return nullptr;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // The size test comes first because stb_truetype is given no length and reads the header
    // straight away. info points into ttf, so ttf must live until packing is done.
    if (ttf.size() < 12 || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "'" + path + "' is not a TrueType font";
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->path_ = path;
    // The scale makes ascent plus descent equal kBakeSize. With 1900 and -500 font units it is 64
    // / 2400, giving an ascent of about 50.7 and a descent of about 13.3 pixels.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    f->ascent_ = asc * scale;
    // The font stores descent as a negative number; the sign is flipped to keep descent_ positive.
    f->descent_ = -desc * scale;
    f->lineGap_ = gap * scale;

    const int count0 = static_cast<int>(kGap0 - kFirst), count1 = static_cast<int>(kLast + 1 - kGap1);
    const int countX = static_cast<int>(extra.size());
    // One array holds the results of all ranges back to back: 95 for ASCII, 96 for Latin-1, then
    // the extras. The store() loops below rely on this order.
    std::vector<stbtt_packedchar> packed(count0 + count1 + countX);
    std::vector<int> extraCodes(extra.begin(), extra.end());
    // Zeroing leaves array_of_unicode_codepoints null in the first two ranges, which makes
    // stb_truetype read them as consecutive runs.
    stbtt_pack_range ranges[3] = {};
    ranges[0].font_size = kBakeSize;
    ranges[0].first_unicode_codepoint_in_range = kFirst;
    ranges[0].num_chars = count0;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].font_size = kBakeSize;
    ranges[1].first_unicode_codepoint_in_range = kGap1;
    ranges[1].num_chars = count1;
    ranges[1].chardata_for_range = packed.data() + count0;
    ranges[2].font_size = kBakeSize;
    ranges[2].array_of_unicode_codepoints = extraCodes.data();
    ranges[2].num_chars = countX;
    ranges[2].chardata_for_range = packed.data() + count0 + count1;
    const int rangeCount = countX > 0 ? 3 : 2;

    std::vector<uint8_t> gray;
    int w = 1024, h = 512;
    // Tries heights 512, 1024, 2048 and 4096 at a fixed width and stops at the first that fits.
    // The buffer is cleared on each try because a failed pack can leave glyphs behind.
    for (;; h *= 2) {
        gray.assign(static_cast<size_t>(w) * h, 0);
        stbtt_pack_context pc;
        // Stride 0 means tightly packed rows; the 2 is the padding in pixels that keeps
        // neighbouring glyphs apart when the atlas is filtered.
        if (!stbtt_PackBegin(&pc, gray.data(), w, h, 0, 2, nullptr)) {
            error = "cannot bake '" + path + "'";
            return nullptr;
        }
        const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, rangeCount);
        stbtt_PackEnd(&pc);
        if (ok) break;
        if (h >= 4096) {
            error = "glyphs of '" + path + "' do not fit an atlas";
            return nullptr;
        }
    }
    f->atlasW_ = w;
    f->atlasH_ = h;
    f->atlas_.resize(gray.size() * 4);
    for (size_t i = 0; i < gray.size(); ++i) {
        // Colour stays white even where coverage is 0, so a filtered sample differs only in alpha.
        f->atlas_[i * 4 + 0] = f->atlas_[i * 4 + 1] = f->atlas_[i * 4 + 2] = 255;
        f->atlas_[i * 4 + 3] = gray[i];
    }
    f->glyphs_.assign(kLast + 1 - kFirst, Glyph{});
    auto store = [&](uint32_t cp, const stbtt_packedchar& p) {
        // The dense array is indexed by cp - kFirst ('A', 65, is slot 33), so a code point up to
        // kLast must also be at least kFirst. Higher ones, such as icons, go to the map.
        Glyph& g = cp <= kLast ? f->glyphs_[cp - kFirst] : f->extra_[cp];
        g.advance = p.xadvance;
        g.offset0 = {p.xoff, p.yoff};
        g.offset1 = {p.xoff2, p.yoff2};
        g.uv0 = {p.x0 / float(w), p.y0 / float(h)};
        g.uv1 = {p.x1 / float(w), p.y1 / float(h)};
        g.present = true;
    };
    for (int i = 0; i < count0; ++i) store(kFirst + i, packed[i]);
    for (int i = 0; i < count1; ++i) store(kGap1 + i, packed[count0 + i]);
    for (int i = 0; i < countX; ++i) store(extra[i], packed[count0 + count1 + i]);
    return f;
}

Font::~Font() = default;

const Glyph& Font::glyph(uint32_t cp) const {
    if (cp >= kFirst && cp <= kLast && glyphs_[cp - kFirst].present) return glyphs_[cp - kFirst];
    if (cp > kLast)
        if (auto it = extra_.find(cp); it != extra_.end() && it->second.present) return it->second;
    // '?' lies in the first baked range, so its slot exists in every loaded font.
    return glyphs_['?' - kFirst];
}

TextureId Font::texture(Renderer* r) {
    if (!r) return 0;
    // Remembers one renderer at a time. A creation that gave 0 is tried again on the next call.
    if (texOwner_ != r || !tex_) {
        tex_ = r->createTexture(atlasW_, atlasH_, atlas_.data(), true);
        texOwner_ = r;
    }
    return tex_;
}

// Only forgets the id and destroys nothing on the renderer. atlas_ is kept, so texture() can
// upload again later.
void Font::releaseTexture() {
    texOwner_ = nullptr;
    tex_ = 0;
}

FontLibrary::FontLibrary(const std::string& fontsDir) {
    std::string err;
    Pair& fallback = faces_[static_cast<int>(FontFace::Text)];
    auto loadArt = [&](const char* file, const std::vector<uint32_t>& extra = {}) -> std::unique_ptr<Font> {
        const std::string path = artFile(std::string("fonts/") + file);
        // A font that was not found is skipped silently; one that is found but cannot be baked
        // gets a warning.
        if (path.empty()) return nullptr;
        std::string e;
        auto f = Font::load(path, e, extra);
        if (!f) log::warnf("interface: {}; using the bundled face", e);
        return f;
    };
    fallback.regular = loadArt("Roboto-Regular.ttf");
    fallback.bold = loadArt("Roboto-Bold.ttf");
    // Without the packaged regular face both weights are replaced, so regular and bold text stay
    // in one family. If only the packaged bold is missing, bold() falls back to regular instead.
    if (!fallback.regular) {
        fallback.regular = Font::load(fontsDir + "/DejaVuSans.ttf", err);
        if (!fallback.regular) log::errorf("interface: {}; texts will not be drawn", err);
        err.clear();
        fallback.bold = Font::load(fontsDir + "/DejaVuSans-Bold.ttf", err);
        if (!fallback.bold) log::warnf("interface: {}; bold text uses the regular face", err);
    }
    faces_[static_cast<int>(FontFace::Display)].regular = loadArt("BebasNeue-Regular.otf");
    faces_[static_cast<int>(FontFace::Condensed)].regular = loadArt("RobotoCondensed-Bold.ttf");
    std::vector<uint32_t> icons;
    for (const IconName& i : kIcons) icons.push_back(i.codepoint);
    faces_[static_cast<int>(FontFace::Icon)].regular = loadArt("MaterialIcons-Regular.ttf", icons);
}

// Null when neither the asked face nor the text face loaded, so callers must test the result.
Font* FontLibrary::regular(FontFace f) const {
    const Pair& p = faces_[static_cast<int>(f)];
    if (p.regular) return p.regular.get();
    return faces_[static_cast<int>(FontFace::Text)].regular.get();
}

Font* FontLibrary::bold(FontFace f) const {
    const Pair& p = faces_[static_cast<int>(f)];
    if (p.bold) return p.bold.get();
    // Faces with one weight draw bold text in that weight.
    if (p.regular) return p.regular.get();
    const Pair& t = faces_[static_cast<int>(FontFace::Text)];
    return t.bold ? t.bold.get() : t.regular.get();
}

void FontLibrary::releaseTextures() {
    for (Pair& p : faces_) {
        if (p.regular) p.regular->releaseTexture();
        if (p.bold) p.bold->releaseTexture();
    }
}

// Call while i < s.size(). Each call moves i on by at least one byte, even on malformed text, so a
// loop over the string ends.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits of the lead byte. For C3 A9, C3 & 1F is 3, and (3 << 6) | 29
    // gives E9, which is é.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            // Skips only the lead byte so the next one is read afresh: C3 41 gives U+FFFD and then
            // 'A'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace sl
