// The scene and template loader: any bytes as one object description (or a scene file's list of
// them), built and thrown away. Templates it names are read from the shipped assets.
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sl::log::setLevel(sl::log::Level::Off);
    sl::setAssetsDir(SL_ASSETS_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::Engine engine;
    std::string text(reinterpret_cast<const char*>(data), size), error;
    // The loader reads the text once more, with its own checks; this only finds the objects.
    auto scene = nlohmann::json::parse(text, nullptr, false, true);
    if (scene.is_object() && scene.contains("objects") && scene["objects"].is_array()) {
        for (const auto& o : scene["objects"]) sl::buildFromText(engine, o.dump(), error);
    } else {
        sl::buildFromText(engine, text, error);
    }
    return 0;  // the engine takes what was built with it
}
