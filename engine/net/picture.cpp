// Picture decoding for downloads, through stb_image, with the size checked before any pixel is
// decoded so a hostile header cannot make us allocate gigabytes.
#include "engine/net/net.h"

#include <stb/stb_image.h>

#include <climits>

namespace sl {

bool decodePicture(const std::string& bytes, int maxSide, Picture& out, std::string& error) {
    out = {};
    if (bytes.empty()) {
        error = "empty picture";
        return false;
    }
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
        error = "picture is " + std::to_string(w) + "x" + std::to_string(h) + ", more than " +
                std::to_string(maxSide) + " pixels a side";
        return false;
    }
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

}  // namespace sl
