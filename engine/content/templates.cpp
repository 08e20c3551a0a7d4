// Template files: parsed once, cached by path, copied into the scene on spawn.
#include "engine/content/content.h"
#include "engine/content/scene_builder.h"
#include "engine/content/template_ref.h"
#include "engine/core/log.h"

#include <mutex>
#include <unordered_map>

namespace sl {

struct TemplateData {
    std::string path;
    content::Json root;
};

namespace content {
const Json& templateJson(const TemplateData& d) { return d.root; }
}  // namespace content

namespace {
std::string g_assetsDir = SL_DEFAULT_ASSETS_DIR;
std::mutex g_cacheMutex;
std::unordered_map<std::string, std::shared_ptr<const TemplateData>> g_cache;

bool safeRelative(const std::string& p) {
    // Content names files below assets/; a path that climbs out is a content error.
    return !p.empty() && p[0] != '/' && p.find("..") == std::string::npos && p.find('\\') == std::string::npos;
}
}  // namespace

const std::string& assetsDir() { return g_assetsDir; }

void setAssetsDir(const std::string& dir) {
    std::lock_guard lock(g_cacheMutex);
    g_assetsDir = dir;
    g_cache.clear();
}

TemplateRef loadTemplate(const std::string& path) {
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end()) return {path, it->second};
    }
    if (!safeRelative(path)) {
        log::errorf("template path '{}' must be relative to assets/ and stay inside it", path);
        return {};
    }
    std::string err;
    auto json = content::readJsonFile(g_assetsDir + "/" + path, path, err);
    if (!json) {
        log::error(err);
        return {};
    }
    if (!json->is_object()) {
        log::errorf("{}: a template must be one object {{\"name\": ..., \"components\": [...]}}", path);
        return {};
    }
    auto data = std::make_shared<TemplateData>();
    data->path = path;
    data->root = std::move(*json);
    std::lock_guard lock(g_cacheMutex);
    g_cache[path] = data;
    return {path, data};
}

Object* spawn(const TemplateRef& t, Vec3 position, Quat rotation, Object* parent) {
    if (!t) {
        log::once("spawn-empty", log::Level::Warn, "spawn of an empty template reference skipped");
        return nullptr;
    }
    Engine& e = Engine::current();
    content::SceneBuilder b(e, g_assetsDir, t.path);
    Object* root = b.buildObject(t.data->root, nullptr, "");
    if (root) b.resolve({}, root);
    if (!b.ok() || !root) {
        log::errorf("spawn of '{}' refused:\n{}", t.path, b.joinedErrors());
        b.discard({root});
        return nullptr;
    }
    root->setLocalPosition(position);
    root->setLocalRotation(rotation);
    if (parent) {
        root->setParent(parent, true);
        e.activate(root, *parent->scene());
    } else {
        e.activate(root, e.activeScene());
    }
    return root;
}

Object* spawn(const TemplateRef& t) {
    if (!t) return spawn(t, Vec3(0), identityQuat());
    Vec3 p(0);
    Vec3 r(0);
    const auto& j = t.data->root;
    if (j.contains("position")) content::readVec(j["position"], &p.x, 3);
    if (j.contains("rotation")) content::readVec(j["rotation"], &r.x, 3);
    return spawn(t, p, fromEuler(r));
}

}  // namespace sl
