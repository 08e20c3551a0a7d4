// Picture decoding for downloads, through stb_image, with the size checked before any pixel is
// decoded so a hostile header cannot make us allocate gigabytes.
#include "engine/net/net.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace sl {

// Reads only the header first, checks the size, then decodes to RGBA. `maxSide` itself is still
// accepted. On failure `out` is left empty and `error` says why; on success `error` is not
// touched.
bool decodePicture(const std::string& bytes, int maxSide, Picture& out, std::string& error) {
    out = {};
    if (bytes.empty()) {
        error = "empty picture";
        return false;
    }
    // stb_image takes the length as an int, so a longer input would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "picture too large";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        error = std::string("not a picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
        return false;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "picture is " + std::to_string(w) + "x" + std::to_string(h) + ", more than " + std::to_string(maxSide) +
                " pixels a side";
        return false;
    }
    // The final 4 forces four channels whatever the file holds. `channels` still reports the
    // file's own count, so the copy below must multiply by 4 instead.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("undecodable picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "corrupt");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

// Box filter: each new pixel is the average of the block of old pixels it covers. It never
// enlarges, and a `side` of zero or less leaves the picture alone.
void shrinkToFit(Picture& p, int side) {
    if (side <= 0 || (p.width <= side && p.height <= side)) return;
    const double scale = static_cast<double>(side) / std::max(p.width, p.height);
    // 1000x500 with side 256 gives scale 0.256 and 256x128. A 1000x1 strip would round to height
    // 0, so each side is held at 1 or more.
    const int w = std::max(1, static_cast<int>(p.width * scale + 0.5));
    const int h = std::max(1, static_cast<int>(p.height * scale + 0.5));
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Half-open range of source rows: 5 rows shrunk to 2 give 0-2 and 2-5, with no gap or
        // overlap. The max keeps at least one row, so `n` below cannot be zero.
        const int y0 = y * p.height / h, y1 = std::max(y0 + 1, (y + 1) * p.height / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * p.width / w, x1 = std::max(x0 + 1, (x + 1) * p.width / w);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] +=
                            p.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(p.width) + static_cast<size_t>(sx)) *
                                       4 +
                                   static_cast<size_t>(c)];
            // Adding half of `n` rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 =
            // 2, not 1.
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    p.width = w;
    p.height = h;
    p.rgba = std::move(out);
}

}  // namespace sl
