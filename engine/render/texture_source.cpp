// Generated texture patterns and the "texture" field codec.
#include "engine/render/texture_source.h"

#include "engine/content/json_util.h"
#include "engine/content/load_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sl {

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// The index counts pixels, not bytes, and the buffer must already be sized to hold that pixel.
void put(std::vector<uint8_t>& px, size_t i, Color c) {
    px[i * 4 + 0] = toByte(c.r);
    px[i * 4 + 1] = toByte(c.g);
    px[i * 4 + 2] = toByte(c.b);
    px[i * 4 + 3] = toByte(c.a);
}

// Alpha is blended like the colour channels. The factor is not clamped here, so callers keep it
// within 0..1.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Three decimals are finer than one byte step (about 0.004), so colours that share a key differ by
// at most one step per channel.
std::string colorKey(Color c) { return fmt::format("{:.3f},{:.3f},{:.3f},{:.3f}", c.r, c.g, c.b, c.a); }

}  // namespace

// Renderer::textureFor shares textures by this string, so every parameter that changes the pixels
// of a kind must be part of it; otherwise two different sources would get the same texture.
std::string TextureSource::key() const {
    switch (kind) {
        case Kind::None:
            return {};
        case Kind::File:
            // The same prefix and path as the key in Renderer::loadTexture, which handles file
            // sources.
            return "file:" + path;
        case Kind::Solid:
            return "solid:" + colorKey(a);
        case Kind::Checker:
            return fmt::format("checker:{}:{}:{}:{}", size, cells, colorKey(a), colorKey(b));
        case Kind::Noise:
            return fmt::format("noise:{}:{}:{}:{}", size, seed, colorKey(a), colorKey(b));
        case Kind::Disc:
            // Disc, ring, hole and glow are white with a varying alpha, so their keys carry no
            // colours.
            return fmt::format("disc:{}", size);
        case Kind::Ring:
            return fmt::format("ring:{}:{}", size, cells);
        case Kind::Hole:
            return fmt::format("hole:{}", size);
        case Kind::Glow:
            return fmt::format("glow:{}", size);
    }
    return {};
}

TextureSource TextureSource::file(std::string absolutePath) {
    TextureSource s;
    s.kind = Kind::File;
    s.path = std::move(absolutePath);
    return s;
}

TextureSource TextureSource::solid(Color c) {
    TextureSource s;
    s.kind = Kind::Solid;
    s.a = c;
    s.size = 1;
    return s;
}

// Values are stored as given; generatePixels brings them into range when it makes the image.
TextureSource TextureSource::checker(int size, int cells, Color a, Color b) {
    TextureSource s;
    s.kind = Kind::Checker;
    s.size = size;
    s.cells = cells;
    s.a = a;
    s.b = b;
    return s;
}

TextureSource TextureSource::noise(int size, uint32_t seed, Color a, Color b) {
    TextureSource s;
    s.kind = Kind::Noise;
    s.size = size;
    s.seed = seed;
    s.a = a;
    s.b = b;
    return s;
}

TextureSource TextureSource::disc(int size) {
    TextureSource s;
    s.kind = Kind::Disc;
    s.size = size;
    return s;
}

TextureSource TextureSource::glow(int size) {
    TextureSource s;
    s.kind = Kind::Glow;
    s.size = size;
    return s;
}

TextureSource TextureSource::ring(int size, int thicknessPercent) {
    TextureSource s;
    s.kind = Kind::Ring;
    s.size = size;
    // Rings reuse the cells field for their thickness, a percentage of the image's full width: at
    // 50 the band reaches the centre.
    s.cells = thicknessPercent;
    return s;
}

TextureSource TextureSource::hole(int size) {
    TextureSource s;
    s.kind = Kind::Hole;
    s.size = size;
    return s;
}

// Fills the buffer with RGBA8 rows from top to bottom. For a source with no generated pixels it
// returns false and leaves all three outputs untouched.
bool generatePixels(const TextureSource& src, std::vector<uint8_t>& rgba, int& width, int& height) {
    switch (src.kind) {
        case TextureSource::Kind::None:
        case TextureSource::Kind::File:
            return false;
        case TextureSource::Kind::Solid:
            width = height = 1;
            rgba.assign(4, 0);
            put(rgba, 0, src.a);
            return true;
        case TextureSource::Kind::Checker: {
            const int n = std::clamp(src.size, 1, 2048);
            // No more cells than pixels, so that each cell is at least one pixel wide.
            const int cells = std::clamp(src.cells, 1, n);
            width = height = n;
            rgba.assign(static_cast<size_t>(n) * n * 4, 0);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // With 64 pixels and 8 cells, x = 8 falls in column 1; in row 0 the sum is 1,
                    // odd, so colour b is used. The top left cell is always colour a.
                    bool odd = ((x * cells / n) + (y * cells / n)) & 1;
                    put(rgba, static_cast<size_t>(y) * n + x, odd ? src.b : src.a);
                }
            return true;
        }
        case TextureSource::Kind::Noise: {
            const int n = std::clamp(src.size, 1, 2048);
            width = height = n;
            rgba.assign(static_cast<size_t>(n) * n * 4, 0);
            // Unsigned arithmetic wraps by definition, so a seed gives the same image on every
            // platform.
            uint32_t state = src.seed * 747796405u + 2891336453u;
            for (size_t i = 0; i < static_cast<size_t>(n) * n; ++i) {
                state = state * 747796405u + 2891336453u;
                // A PCG-style scramble: the top four bits of the state choose a shift of 4 to 19
                // before the multiply.
                uint32_t w = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
                // The upper 16 bits map onto 0..1 with both ends included. One factor serves all
                // channels, so each pixel lies between a and b.
                float t = static_cast<float>(w >> 16u) / 65535.0f;
                put(rgba, i, mix(src.a, src.b, clamp01(t)));
            }
            return true;
        }
        case TextureSource::Kind::Disc:
        case TextureSource::Kind::Ring:
        case TextureSource::Kind::Hole: {
            const int n = std::clamp(src.size, 4, 1024);
            width = height = n;
            // Everything starts white and opaque; the loop writes only alpha.
            rgba.assign(static_cast<size_t>(n) * n * 4, 255);
            // For a disc the band is as thick as the radius, which makes the inner edge vanish. A
            // ring of size 64 at 10 percent has radius 32 and thickness 6.4, so its band starts at
            // 25.6.
            const float r = n * 0.5f, thick = src.kind == TextureSource::Kind::Ring ? n * src.cells / 100.0f : r;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Measured from the pixel's centre, which keeps the shape symmetric.
                    const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
                    // Coverage of the pixel by the band [r - thick, r], one pixel of smoothing.
                    const float outer = clamp01(r - d), inner = clamp01(d - (r - thick) + 1);
                    // In that ring a pixel at distance 30 is fully covered, while one at 25 gets
                    // 0.4 from the inner edge. A hole is the inverse of a disc: clear in the
                    // middle, opaque in the corners.
                    const float cover = src.kind == TextureSource::Kind::Hole ? 1 - outer : outer * inner;
                    rgba[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<uint8_t>(cover * 255 + 0.5f);
                }
            return true;
        }
        case TextureSource::Kind::Glow: {
            const int n = std::clamp(src.size, 4, 1024);
            width = height = n;
            rgba.assign(static_cast<size_t>(n) * n * 4, 255);
            const float r = n * 0.5f;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Smooth to nothing at the edge, so a quad of it never shows its corners.
                    const float t = clamp01(1.0f - std::hypot(x + 0.5f - r, y + 0.5f - r) / r);
                    // The curve lifts the middle of the falloff: halfway out, t = 0.5 gives 0.75,
                    // an alpha of 191.
                    rgba[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<uint8_t>(t * (2 - t) * 255 + 0.5f);
                }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- codec

namespace {

using content::Json;

bool readColor(const Json& j, Color& out, LoadContext& ctx, std::string& e) {
    return CodecFor<Color>::get().read(j, &out, ctx, e);
}

// The source arrives holding the defaults of its kind, and only keys present in the object replace
// them. On failure it may be partly changed, so readTexture passes a local one.
bool readPattern(const Json& p, TextureSource& s, LoadContext& ctx, std::string& e) {
    if (!p.is_object()) {
        e = "a pattern expects an object such as {\"size\": 64, \"a\": [..], \"b\": [..]}";
        return false;
    }
    if (p.contains("size")) {
        // The type is tested first, so get is not called on a string or an object.
        if (!p["size"].is_number_integer() || p["size"].get<int>() < 1 || p["size"].get<int>() > 2048) {
            e = "pattern size expects a whole number from 1 to 2048";
            return false;
        }
        s.size = p["size"].get<int>();
    }
    if (p.contains("cells")) {
        // There is no upper limit here because generatePixels clamps the cells to the size.
        if (!p["cells"].is_number_integer() || p["cells"].get<int>() < 1) {
            e = "checker cells expects a whole number of at least 1";
            return false;
        }
        s.cells = p["cells"].get<int>();
    }
    if (p.contains("seed")) {
        if (!p["seed"].is_number_integer()) {
            e = "noise seed expects a whole number";
            return false;
        }
        s.seed = p["seed"].get<uint32_t>();
    }
    if (p.contains("a") && !readColor(p["a"], s.a, ctx, e)) return false;
    if (p.contains("b") && !readColor(p["b"], s.b, ctx, e)) return false;
    return true;
}

// Writes the member only on success; after an error it keeps its previous value.
bool readTexture(const Json& j, void* member, LoadContext& ctx, std::string& e) {
    TextureSource& s = *static_cast<TextureSource*>(member);
    if (j.is_null()) {
        // Null and an empty path both clear the texture, returning the source to its defaults.
        s = {};
        return true;
    }
    if (j.is_string()) {
        const std::string rel = j.get<std::string>();
        if (rel.empty()) {
            s = {};
            return true;
        }
        // The image is not opened here; a missing file shows up when Renderer::loadTexture first
        // reads it.
        s = TextureSource::file(ctx.assetPath(rel));
        return true;
    }
    // Exactly one key is required, because that key names the kind and its value holds the
    // parameters.
    if (!j.is_object() || j.size() != 1) {
        e = fmt::format(
            "a texture is an image path, {{\"solid\": colour}}, {{\"checker\": {{..}}}}, "
            "{{\"noise\": {{..}}}} or null; got {}",
            content::typeName(j));
        return false;
    }
    const std::string kind = j.begin().key();
    const Json& v = j.begin().value();
    TextureSource out;
    if (kind == "solid") {
        Color c;
        if (!readColor(v, c, ctx, e)) return false;
        out = TextureSource::solid(c);
    } else if (kind == "checker") {
        out = TextureSource::checker(64, 8, Color::white(), Color{0.5f, 0.5f, 0.5f, 1});
        if (!readPattern(v, out, ctx, e)) return false;
    } else if (kind == "noise") {
        out = TextureSource::noise(64, 1, Color::white(), Color{0.7f, 0.7f, 0.7f, 1});
        if (!readPattern(v, out, ctx, e)) return false;
    } else if (kind == "glow") {
        // The same range as the clamp in generatePixels, so an accepted size is used unchanged.
        if (!v.is_number_integer() || v.get<int>() < 4 || v.get<int>() > 1024) {
            e = "a glow is {\"glow\": size}, a whole number of pixels from 4 to 1024";
            return false;
        }
        out = TextureSource::glow(v.get<int>());
    } else {
        // Disc, ring and hole end up here too: they can be made only in code, through their
        // factories.
        e = fmt::format("unknown texture kind '{}' (solid, checker, noise, glow)", kind);
        return false;
    }
    s = out;
    return true;
}

}  // namespace

template <>
const FieldCodec& CodecFor<TextureSource>::get() {
    static const FieldCodec c{"texture", &readTexture};
    return c;
}

}  // namespace sl
