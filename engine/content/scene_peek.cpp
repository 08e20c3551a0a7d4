// Looks into a scene file without building it: what a menu needs to know about a scene it has
// not loaded (how many levels the mission scene holds).
#include "engine/content/content.h"
#include "engine/content/json_util.h"
#include "engine/core/log.h"

#include <map>
#include <mutex>

namespace sl {

namespace {

const content::Json* childNamed(const content::Json& list, const std::string& name) {
    if (!list.is_array()) return nullptr;
    for (const auto& o : list)
        if (o.is_object() && o.value("name", "") == name) return &o;
    return nullptr;
}

}  // namespace

int sceneChildCount(const std::string& scene, const std::string& objectPath, const std::string& exceptTag) {
    // Scene files do not change while the game runs; a menu asks every time it opens.
    static std::mutex m;
    static std::map<std::string, int> cache;
    const std::string key = assetsDir() + "|" + scene + "|" + objectPath + "|" + exceptTag;
    std::lock_guard lock(m);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    std::string error;
    const std::string shown = "scenes/" + scene + ".json";
    auto j = content::readJsonFile(assetsDir() + "/" + shown, shown, error);
    int count = -1;
    if (!j) {
        log::warnf("{}", error);
    } else {
        const content::Json* list = j->is_object() && j->contains("objects") ? &(*j)["objects"] : nullptr;
        const content::Json* o = nullptr;
        size_t from = 0;
        while (list) {
            const size_t slash = objectPath.find('/', from);
            o = childNamed(*list, objectPath.substr(from, slash == std::string::npos ? slash : slash - from));
            if (!o || slash == std::string::npos) break;
            from = slash + 1;
            list = o->contains("children") ? &(*o)["children"] : nullptr;
        }
        if (o) {
            count = 0;
            if (o->contains("children") && (*o)["children"].is_array())
                for (const auto& c : (*o)["children"])
                    count += exceptTag.empty() || !c.is_object() || c.value("tag", "") != exceptTag;
        }
        if (count < 0) log::warnf("{}: no object '{}'", shown, objectPath);
    }
    cache[key] = count;
    return count;
}

}  // namespace sl
