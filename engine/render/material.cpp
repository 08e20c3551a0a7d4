/*
 * Looks materials up by name in a process-wide table that the first findMaterial call fills from
 * JSON. Lookups, loading and reloadMaterials share that one table without a lock, so callers must
 * not overlap them from several threads.
 */
#include "engine/render/material.h"

#include "engine/content/content.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_map>

namespace sl {

namespace {

struct Library {
    bool loaded = false;
    std::unordered_map<std::string, Material> byName;
    std::set<std::string> reportedUnknown;
};

Library& library() {
    static Library lib;
    return lib;
}

Color readColor(const nlohmann::json& j, Color fallback) {
    // A missing or short array gives the fallback, and three numbers mean alpha 1. An element that
    // is not a number throws, which load catches.
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

void load(Library& lib) {
    // Set before reading, so a missing or broken file is tried once rather than on each lookup.
    lib.loaded = true;
    lib.byName.clear();
    const std::string path = assetsDir() + "/config/materials.json";
    std::ifstream in(path);
    if (!in) {
        log::warnf("materials: '{}' cannot be read; every surface keeps its plain colour", path);
        return;
    }
    int missing = 0;
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& [name, m] : j.at("materials").items()) {
            Material mat;
            mat.name = name;
            mat.tint = readColor(m.value("tint", nlohmann::json()), mat.tint);
            mat.specular = m.value("specular", mat.specular);
            mat.shininess = m.value("shininess", mat.shininess);
            mat.scale = m.value("scale", mat.scale);
            // A material without a "texture" key throws and discards the whole list. One whose
            // file is absent stays in the table with no texture, so it is still found but not
            // available().
            const std::string file = artFile(m.at("texture").get<std::string>());
            if (!file.empty())
                mat.texture = TextureSource::file(file);
            else
                ++missing;
            lib.byName.emplace(name, std::move(mat));
        }
    } catch (const std::exception& e) {
        log::errorf("materials: '{}': {}; every surface keeps its plain colour", path, e.what());
        lib.byName.clear();
        return;
    }
    if (missing)
        log::infof(
            "materials: {} of {} textures are not in '{}' (art not extracted); those surfaces keep their colours",
            missing, lib.byName.size(), artDir());
}

}  // namespace

const Material* findMaterial(const std::string& name) {
    Library& lib = library();
    if (!lib.loaded) load(lib);
    auto it = lib.byName.find(name);
    if (it != lib.byName.end()) return &it->second;
    // insert reports true the first time a name is added, which limits the warning to one per
    // name.
    if (lib.reportedUnknown.insert(name).second) log::warnf("materials: no material named '{}'", name);
    return nullptr;
}

// Destroys the old table, so pointers from earlier findMaterial calls must not be used afterwards.
// The next lookup reads the file again.
void reloadMaterials() { library() = Library{}; }

}  // namespace sl
