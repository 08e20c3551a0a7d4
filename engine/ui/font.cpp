#include "engine/ui/font.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace sl {
namespace {

// Printable ASCII and Latin-1: every text the game shows (names, numbers, "Sorry", "%").
constexpr uint32_t kFirst = 32;
constexpr uint32_t kLast = 255;
constexpr uint32_t kGap0 = 127, kGap1 = 160;  // DEL and the C1 controls are never drawn

}  // namespace

std::unique_ptr<Font> Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read font '" + path + "'";
        return nullptr;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.size() < 12 || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "'" + path + "' is not a TrueType font";
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->path_ = path;
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    f->ascent_ = asc * scale;
    f->descent_ = -desc * scale;
    f->lineGap_ = gap * scale;

    const int count0 = static_cast<int>(kGap0 - kFirst), count1 = static_cast<int>(kLast + 1 - kGap1);
    std::vector<stbtt_packedchar> packed(count0 + count1);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = kBakeSize;
    ranges[0].first_unicode_codepoint_in_range = kFirst;
    ranges[0].num_chars = count0;
    ranges[0].chardata_for_range = packed.data();
    ranges[1].font_size = kBakeSize;
    ranges[1].first_unicode_codepoint_in_range = kGap1;
    ranges[1].num_chars = count1;
    ranges[1].chardata_for_range = packed.data() + count0;

    std::vector<uint8_t> gray;
    int w = 1024, h = 512;
    for (;; h *= 2) {
        gray.assign(static_cast<size_t>(w) * h, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, gray.data(), w, h, 0, 2, nullptr)) {
            error = "cannot bake '" + path + "'";
            return nullptr;
        }
        const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2);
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
        f->atlas_[i * 4 + 0] = f->atlas_[i * 4 + 1] = f->atlas_[i * 4 + 2] = 255;
        f->atlas_[i * 4 + 3] = gray[i];
    }
    f->glyphs_.assign(kLast + 1 - kFirst, Glyph{});
    auto store = [&](uint32_t cp, const stbtt_packedchar& p) {
        Glyph& g = f->glyphs_[cp - kFirst];
        g.advance = p.xadvance;
        g.offset0 = {p.xoff, p.yoff};
        g.offset1 = {p.xoff2, p.yoff2};
        g.uv0 = {p.x0 / float(w), p.y0 / float(h)};
        g.uv1 = {p.x1 / float(w), p.y1 / float(h)};
        g.present = true;
    };
    for (int i = 0; i < count0; ++i) store(kFirst + i, packed[i]);
    for (int i = 0; i < count1; ++i) store(kGap1 + i, packed[count0 + i]);
    return f;
}

Font::~Font() = default;

const Glyph& Font::glyph(uint32_t cp) const {
    if (cp >= kFirst && cp <= kLast && glyphs_[cp - kFirst].present) return glyphs_[cp - kFirst];
    return glyphs_['?' - kFirst];
}

TextureId Font::texture(Renderer* r) {
    if (!r) return 0;
    if (texOwner_ != r || !tex_) {
        tex_ = r->createTexture(atlasW_, atlasH_, atlas_.data(), true);
        texOwner_ = r;
    }
    return tex_;
}

void Font::releaseTexture() {
    texOwner_ = nullptr;
    tex_ = 0;
}

FontLibrary::FontLibrary(const std::string& fontsDir) {
    std::string err;
    regular_ = Font::load(fontsDir + "/DejaVuSans.ttf", err);
    if (!regular_) log::errorf("interface: {}; texts will not be drawn", err);
    err.clear();
    bold_ = Font::load(fontsDir + "/DejaVuSans-Bold.ttf", err);
    if (!bold_) log::warnf("interface: {}; bold text uses the regular face", err);
}

void FontLibrary::releaseTextures() {
    if (regular_) regular_->releaseTexture();
    if (bold_) bold_->releaseTexture();
}

uint32_t nextCodepoint(const std::string& s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace sl
