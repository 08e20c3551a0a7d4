// Template files: parsed once and cached by path; on an engine's first spawn of one it is built
// once into a prototype (an object tree that never joins a scene), and every spawn after that
// clones the prototype instead of reading the file's data again.
#include "engine/content/content.h"
#include "engine/content/scene_builder.h"
#include "engine/content/template_ref.h"
#include "engine/core/log.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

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

namespace {

// Prototype handles to the handles of their copies, sorted by slot for a binary search.
class CloneRemap final : public HandleRemap {
public:
    void add(Handle from, Handle to) { pairs_.push_back({from, to}); }
    void seal() {
        std::sort(pairs_.begin(), pairs_.end(),
                  [](const auto& a, const auto& b) { return a.first.index < b.first.index; });
    }
    Handle map(Handle h) const override {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), h.index,
                                   [](const auto& p, uint32_t i) { return p.first.index < i; });
        return it != pairs_.end() && it->first == h ? it->second : h;
    }

private:
    std::vector<std::pair<Handle, Handle>> pairs_;
};

// A template built once per engine, kept detached (never awake, never in a scene).
struct Prototype {
    std::shared_ptr<const TemplateData> data;  // keeps the key's address from being reused
    ObjectRef root;
    bool cloneable = true;  // every field of every component can be copied
};

struct Prototypes {
    std::unordered_map<const TemplateData*, Prototype> byTemplate;
};

bool fieldsCopy(const Object& o) {
    for (auto& c : o.components())
        for (const FieldInfo& f : c->classInfo().fields)
            if (!f.copy) return false;
    for (const Object* ch : o.children())
        if (!fieldsCopy(*ch)) return false;
    return true;
}

using ComponentPairs = std::vector<std::pair<Component*, Component*>>;

Object* cloneTree(Engine& e, const Object& src, Object* parent, CloneRemap& remap, ComponentPairs& comps) {
    Object* o = e.createDetached(src.name());
    o->setTag(src.tag());
    o->setLayer(src.layer());
    o->setActive(src.activeSelf());
    o->setLocalPosition(src.localPosition());
    o->setLocalRotation(src.localRotation());
    o->setLocalScale(src.localScale());
    if (parent) o->setParent(parent, false);
    remap.add(src.handle(), o->handle());
    for (auto& c : src.components()) {
        Component* n = o->addComponent(c->classInfo());
        if (!n) continue;
        n->setEnabled(c->enabled());
        for (const FieldInfo& f : c->classInfo().fields) f.copy(f.access(*c), f.access(*n));
        remap.add(c->handle(), n->handle());
        comps.push_back({c.get(), n});
    }
    for (const Object* ch : src.children())
        if (!ch->destroyed()) cloneTree(e, *ch, o, remap, comps);
    return o;
}

Object* clonePrototype(Engine& e, const Object& proto) {
    CloneRemap remap;
    ComponentPairs comps;
    Object* root = cloneTree(e, proto, nullptr, remap, comps);
    remap.seal();
    // References inside the template follow the copy; anything else keeps its target.
    for (auto& [from, to] : comps)
        for (const FieldInfo& f : to->classInfo().fields)
            if (f.remap) f.remap(f.access(*to), remap);
    return root;
}

// Builds the template's object tree from its data, unawakened; null (logged) on bad content.
Object* buildFromData(Engine& e, const TemplateRef& t) {
    content::SceneBuilder b(e, g_assetsDir, t.path);
    Object* root = b.buildObject(t.data->root, nullptr, "");
    if (root) b.resolve({}, root);
    if (!b.ok() || !root) {
        log::errorf("spawn of '{}' refused:\n{}", t.path, b.joinedErrors());
        b.discard({root});
        return nullptr;
    }
    return root;
}

Object* instantiate(Engine& e, const TemplateRef& t) {
    auto* cache = e.service<Prototypes>();
    if (!cache) {
        e.setService(std::make_shared<Prototypes>());
        cache = e.service<Prototypes>();
    }
    auto it = cache->byTemplate.find(t.data.get());
    if (it == cache->byTemplate.end() || !it->second.root) {
        Object* proto = buildFromData(e, t);
        if (!proto) return nullptr;
        Prototype p{t.data, proto, fieldsCopy(*proto)};
        it = cache->byTemplate.insert_or_assign(t.data.get(), std::move(p)).first;
    }
    const Prototype& p = it->second;
    return p.cloneable ? clonePrototype(e, *p.root) : buildFromData(e, t);
}

}  // namespace

Object* spawn(const TemplateRef& t, Vec3 position, Quat rotation, Object* parent) {
    if (!t) {
        log::once("spawn-empty", log::Level::Warn, "spawn of an empty template reference skipped");
        return nullptr;
    }
    Engine& e = Engine::current();
    Object* root = instantiate(e, t);
    if (!root) return nullptr;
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
