#include "engine/render/material.h"

#include "engine/content/content.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_map>

#ifndef SL_DEFAULT_ART_DIR
#define SL_DEFAULT_ART_DIR "art"
#endif

namespace sl {

namespace {

std::string& artDirRef() {
    static std::string dir = [] {
        const char* env = std::getenv("SL_ART_DIR");
        return std::string(env && *env ? env : SL_DEFAULT_ART_DIR);
    }();
    return dir;
}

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
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

void load(Library& lib) {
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

const std::string& artDir() { return artDirRef(); }
void setArtDir(std::string dir) { artDirRef() = std::move(dir); }

std::string artFile(const std::string& relative) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(artDir()) / relative;
    if (!std::filesystem::is_regular_file(p, ec)) return {};
    return std::filesystem::absolute(p, ec).string();
}

const Material* findMaterial(const std::string& name) {
    Library& lib = library();
    if (!lib.loaded) load(lib);
    auto it = lib.byName.find(name);
    if (it != lib.byName.end()) return &it->second;
    if (lib.reportedUnknown.insert(name).second) log::warnf("materials: no material named '{}'", name);
    return nullptr;
}

void reloadMaterials() { library() = Library{}; }

}  // namespace sl
