// A TrueType font rasterised once into a glyph atlas (stb_truetype), with the metrics text
// layout needs. Glyphs are baked at one pixel height and scaled for every other size; the atlas
// becomes a renderer texture (white, coverage in alpha) the first time something draws with it.
#pragma once

#include "engine/core/math.h"
#include "engine/render/draw2d.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sl {

class Renderer;

// One baked character: where it sits in the atlas and how it advances the pen.
struct Glyph {
    float advance = 0;            // pen advance at the baked size
    Vec2 offset0{0}, offset1{0};  // quad corners relative to the pen on the baseline, y down
    Vec2 uv0{0}, uv1{0};
    bool present = false;
};

// One face baked into an atlas, with its vertical metrics.
class Font {
public:
    static constexpr float kBakeSize = 64.0f;  // pixels; large enough for HUD numbers on a phone

    // Reads and bakes a .ttf or .otf (Latin-1, plus `extra` code points such as icons); null
    // with `error` ("cannot read fonts/x.ttf", "not a font") on failure.
    static std::unique_ptr<Font> load(const std::string& path, std::string& error,
                                      const std::vector<uint32_t>& extra = {});
    ~Font();

    // Glyph of a code point; a missing one falls back to '?'.
    const Glyph& glyph(uint32_t codepoint) const;
    float ascent() const { return ascent_; }    // above the baseline, baked size, positive
    float descent() const { return descent_; }  // below the baseline, baked size, positive
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }

    // The atlas texture on `r`, made on first use; 0 without a renderer.
    TextureId texture(Renderer* r);
    // Forgets the texture (the renderer that held it is going away).
    void releaseTexture();

    const std::string& path() const { return path_; }

private:
    Font() = default;
    std::string path_;
    std::vector<Glyph> glyphs_;  // indexed by code point - kFirst
    std::unordered_map<uint32_t, Glyph> extra_;
    std::vector<uint8_t> atlas_;  // RGBA
    int atlasW_ = 0, atlasH_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    Renderer* texOwner_ = nullptr;
    TextureId tex_ = 0;
};

// The faces a text can be set in: body text (Roboto), the condensed display face for titles
// and counters (Bebas Neue), a condensed text face for button labels (Roboto Condensed) and the
// icon font (Material Icons), all packaged art (material.h: artDir()). Where the packaged
// fonts were not extracted every face falls back to the bundled DejaVu Sans.
enum class FontFace : uint8_t { Text, Display, Condensed, Icon };
// "text", "display", "condensed", "icon"; false for anything else.
bool parseFontFace(std::string_view name, FontFace& out);

// The code point of an icon of the icon font by its name ("gps_fixed"), or 0 for a name the
// game does not bake.
uint32_t iconCodepoint(std::string_view name);

// The faces, each regular and bold.
class FontLibrary {
public:
    // Loads the packaged faces, and DejaVu Sans from `fontsDir` as the fallback; logs and keeps
    // going when one is missing (text then draws nothing, the layout still runs).
    explicit FontLibrary(const std::string& fontsDir);
    Font* regular(FontFace f = FontFace::Text) const;
    Font* bold(FontFace f = FontFace::Text) const;
    void releaseTextures();

private:
    struct Pair {
        std::unique_ptr<Font> regular, bold;
    };
    Pair faces_[4];
};

// Next code point of UTF-8 text at `i` (advanced); malformed bytes read as U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i);

}  // namespace sl
