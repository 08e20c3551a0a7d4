/*
 * Builds object trees from parsed JSON in two stages. buildObject() creates an object or expands
 * the template it names, reads its components and recurses into its children, while ctx_ tracks
 * the place so that errors can name it. References between objects wait in ctx_.pending until the
 * caller runs resolve(), once all roots exist. Errors are gathered rather than thrown, and after
 * one the caller hands its roots to discard().
 */
#include "engine/content/scene_builder.h"

#include "engine/content/template_ref.h"
#include "engine/core/engine.h"

#include <fmt/format.h>

#include <algorithm>

namespace sl::content {

namespace {
const char* kObjectKeys[] = {"name",  "tag",        "layer",    "active",   "position", "rotation",
                             "scale", "components", "children", "template", "overrides"};
// Depths 0 to 15 expand; a 17th template nested inside 16 others is refused.
constexpr int kMaxTemplateDepth = 16;
}  // namespace

SceneBuilder::SceneBuilder(Engine& engine, std::string assetsDir, std::string file) : engine_(engine) {
    ctx_.engine = &engine;
    ctx_.assetsDir = std::move(assetsDir);
    ctx_.file = std::move(file);
}

// The prefix is the place ctx_ holds at this moment, so ctx_ must be up to date before a problem
// is reported.
void SceneBuilder::error(const std::string& msg) { errors_.push_back(ctx_.where() + ": " + msg); }

// " (templates: a.json -> b.json -> c.json)", or nothing outside any template.
std::string SceneBuilder::chain() const {
    if (templates_.empty()) return "";
    std::string out = " (templates: ";
    for (size_t i = 0; i < templates_.size(); ++i) out += (i ? " -> " : "") + templates_[i];
    return out + ")";
}

std::string SceneBuilder::joinedErrors() const {
    std::string out;
    for (const auto& e : errors_) out += (out.empty() ? "" : "\n") + e;
    return out;
}

// Returns null when no object could be made of `spec`; smaller mistakes are recorded and building
// goes on, so one run can list many of them. A non-null result therefore does not mean success:
// the recorded errors decide that. At the end ctx_.current is put back and objectPath is set to
// the parent's.
Object* SceneBuilder::buildObject(const Json& spec, Object* parent, const std::string& parentPath) {
    ctx_.component.clear();
    ctx_.field.clear();
    if (!spec.is_object()) {
        ctx_.objectPath = parentPath;
        error("an object must be {\"name\": ...}, got " + typeName(spec));
        return nullptr;
    }
    std::string name = spec.contains("name") && spec["name"].is_string() ? spec["name"].get<std::string>() : "";
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx_.objectPath = path;
    if (name.empty()) {
        error("object has no \"name\"");
        return nullptr;
    }
    for (auto& [k, v] : spec.items()) {
        bool known = false;
        for (const char* key : kObjectKeys) known |= k == key;
        if (!known) error("unknown key '" + k + "'");
    }

    if (overBudget_) return nullptr;
    // An object that names a template counts twice, once here and once for the template's root
    // built in the nested call. Past the limit overBudget_ makes later calls return at the check
    // above, so the message appears once.
    if (++built_ > kMaxObjectsPerBuild) {
        overBudget_ = true;
        error(fmt::format("more than {} objects in one scene or spawn{}; nothing more is built", kMaxObjectsPerBuild,
                          chain()));
        return nullptr;
    }

    Object* o = nullptr;
    if (spec.contains("template")) {
        o = expandTemplate(spec, parent, parentPath, templateDepth_);
        if (!o) return nullptr;
        // The instance's own name replaces the one from the template file. Tag, layer, active and
        // the transform keys below are likewise applied after the template's values and win over
        // them.
        o->setName(name);
    } else {
        o = engine_.createDetached(name);
        if (parent) o->setParent(parent, false);
    }
    ctx_.objectPath = path;
    Object* saved = ctx_.current;
    ctx_.current = o;

    if (spec.contains("tag")) {
        if (spec["tag"].is_string())
            o->setTag(spec["tag"].get<std::string>());
        else
            error("\"tag\" must be text");
    }
    if (spec.contains("layer")) {
        const Json& l = spec["layer"];
        if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31)
            o->setLayer(l.get<int>());
        else
            error("\"layer\" must be a whole number 0..31, got " + l.dump());
    }
    if (spec.contains("active")) {
        if (spec["active"].is_boolean())
            o->setActive(spec["active"].get<bool>());
        else
            error("\"active\" must be true or false");
    }
    Vec3 v;
    if (spec.contains("position")) {
        if (readVec(spec["position"], &v.x, 3))
            o->setLocalPosition(v);
        else
            error("\"position\" must be [x, y, z]");
    }
    if (spec.contains("rotation")) {
        if (readVec(spec["rotation"], &v.x, 3))
            o->setLocalRotation(fromEuler(v));
        else
            error("\"rotation\" must be euler degrees [x, y, z]");
    }
    if (spec.contains("scale")) {
        if (readVec(spec["scale"], &v.x, 3))
            o->setLocalScale(v);
        else
            error("\"scale\" must be [x, y, z]");
    }
    // On a template instance these are added to the components the template brought; changing one
    // of those takes an override.
    if (spec.contains("components")) {
        if (!spec["components"].is_array())
            error("\"components\" must be a list");
        else
            for (const Json& c : spec["components"]) readComponent(o, c, false);
    }
    // Overrides run before this object's own "children" are built, so a path does not find a child
    // added by the same spec.
    if (spec.contains("overrides")) {
        if (!spec["overrides"].is_array()) {
            error("\"overrides\" must be a list of {\"path\": ..., \"type\": ..., fields}");
        } else {
            for (const Json& ov : spec["overrides"]) {
                std::string sub = ov.is_object() && ov.contains("path") && ov["path"].is_string()
                                      ? ov["path"].get<std::string>()
                                      : "";
                Object* target = sub.empty() ? o : o->findChild(sub);
                ctx_.objectPath = sub.empty() ? path : path + "/" + sub;
                if (!target) {
                    error("override names no child '" + sub + "'");
                    continue;
                }
                ctx_.current = target;
                Json copy = ov;
                // readFields() would take "path" for a field of the component, so it is removed
                // from a copy.
                copy.erase("path");
                readComponent(target, copy, true);
            }
            ctx_.current = o;
            ctx_.objectPath = path;
        }
    }
    if (spec.contains("children")) {
        if (!spec["children"].is_array()) {
            error("\"children\" must be a list");
        } else if (childDepth_ >= kMaxChildDepth) {
            error(fmt::format("\"children\" nest deeper than {} levels", kMaxChildDepth));
        } else {
            // The count is not reset inside a template, so it bounds the nesting of the whole
            // tree, not of one file.
            ++childDepth_;
            for (const Json& c : spec["children"]) {
                buildObject(c, o, path);
                if (overBudget_) break;
            }
            --childDepth_;
        }
    }
    ctx_.current = saved;
    ctx_.objectPath = parentPath;
    return o;
}

// Builds the template's root under `parent` through buildObject(), which comes back here for
// templates within it. templates_ holds the chain of files being expanded at this moment, so the
// same template may appear many times side by side but not inside itself.
Object* SceneBuilder::expandTemplate(const Json& spec, Object* parent, const std::string& parentPath, int depth) {
    if (!spec["template"].is_string()) {
        error("\"template\" must be a path such as \"templates/x.json\"");
        return nullptr;
    }
    std::string tpath = spec["template"].get<std::string>();
    if (std::find(templates_.begin(), templates_.end(), tpath) != templates_.end()) {
        // Pushed for the message only, so that the chain ends with the repeated name: a.json ->
        // b.json -> a.json.
        templates_.push_back(tpath);
        error("template '" + tpath + "' includes itself" + chain());
        templates_.pop_back();
        return nullptr;
    }
    if (depth >= kMaxTemplateDepth) {
        error(fmt::format("templates nest deeper than {} levels{}", kMaxTemplateDepth, chain()));
        return nullptr;
    }
    TemplateRef t = loadTemplate(tpath);
    if (!t) {
        error("template '" + tpath + "' cannot be loaded");
        return nullptr;
    }
    extern const Json& templateJson(const TemplateData& d);
    const Json& root = templateJson(*t.data);

    // The template's own references start from its root and name its file in errors.
    LoadContext saved = ctx_;
    ctx_.file = tpath;
    ++templateDepth_;
    templates_.push_back(tpath);
    Object* placeholder = nullptr;
    Object* savedRoot = ctx_.root;
    // Build its root with a temporary path so errors read "templates/x.json: object 'Root/Child'".
    Json rootSpec = root;
    std::string rootName =
        rootSpec.contains("name") && rootSpec["name"].is_string() ? rootSpec["name"].get<std::string>() : "";
    // buildObject() refuses a nameless object, so a root without a name borrows the instance's.
    if (rootName.empty()) rootSpec["name"] = spec["name"];
    // Entries from this index on belong to this template. A nested template has already given its
    // entries their own root, so just those still null are filled: with 2 waiting before and 3
    // added, entries 2 to 4 are looked at.
    size_t before = ctx_.pending.size();
    placeholder = buildObject(rootSpec, parent, parentPath);
    // Point this template's pending references at the new instance root.
    for (size_t i = before; i < ctx_.pending.size(); ++i)
        if (!ctx_.pending[i].root) ctx_.pending[i].root = placeholder;
    --templateDepth_;
    templates_.pop_back();
    // The saved context holds the pending list as it was before the template. The current list is
    // carried across the restore, or the template's references would be dropped.
    auto pending = std::move(ctx_.pending);
    ctx_ = saved;
    ctx_.pending = std::move(pending);
    ctx_.root = savedRoot;
    return placeholder;
}

void SceneBuilder::readComponent(Object* o, const Json& spec, bool overrideExisting) {
    ctx_.field.clear();
    if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string()) {
        ctx_.component.clear();
        error("a component must be {\"type\": \"ClassName\", fields...}");
        return;
    }
    std::string type = spec["type"].get<std::string>();
    ctx_.component = type;
    const ClassInfo* info = ClassRegistry::get().find(type);
    if (!info) {
        error("unknown component type '" + type + "'");
        return;
    }
    Component* c = nullptr;
    if (overrideExisting) {
        // An override changes the first component of that type and does not add one.
        c = detail::firstComponentOf(o, *info);
        if (!c) {
            error("override: the object has no " + type + " component");
            return;
        }
    } else {
        if (!info->create) {
            error("component type '" + type + "' cannot be created from content");
            return;
        }
        c = o->addComponent(*info);
    }
    readFields(c, spec);
    ctx_.component.clear();
}

// Lists are read element by element through the element's codec, which may itself be a list;
// messages then nest, as in "element 2: element 0: ...". The member is resized and filled in
// place, so a bad element leaves the ones before it already written.
bool SceneBuilder::readField(const FieldCodec& codec, const Json& j, void* member, std::string& err) {
    if (codec.element) {
        if (!j.is_array()) {
            err = std::string("expected a list, got ") + typeName(j);
            return false;
        }
        codec.resize(member, j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e;
            if (!readField(*codec.element, j[i], codec.at(member, i), e)) {
                err = fmt::format("element {}: {}", i, e);
                return false;
            }
        }
        return true;
    }
    return codec.read(j, member, ctx_, err);
}

// A bad or unknown key is reported and the remaining fields are still read.
void SceneBuilder::readFields(Component* c, const Json& spec) {
    const ClassInfo& info = c->classInfo();
    for (auto& [key, value] : spec.items()) {
        if (key == "type") continue;
        ctx_.field = key;
        if (key == "enabled") {
            if (value.is_boolean())
                c->setEnabled(value.get<bool>());
            else
                error("\"enabled\" must be true or false");
            continue;
        }
        const FieldInfo* f = info.field(key);
        if (!f) {
            error("unknown field (" + info.name + " has no field '" + key + "')");
            continue;
        }
        std::string err;
        if (!readField(*f->codec, value, f->access(*c), err)) error(err);
    }
    ctx_.field.clear();
}

// Finds the object a reference names, or null. "." and paths starting with "./" or "../" go from
// the referring object; others start at the template root if there is one, else at a scene root.
// In a scene "Levels/Level1" splits at offset 6 into the root "Levels" and the child path
// "Level1".
static Object* resolvePath(const std::string& path, Object* from, Object* root, const std::vector<Object*>& roots) {
    if (path == ".") return from;
    if (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) return from ? from->findChild(path) : nullptr;
    if (root) {
        if (path == root->name()) return root;
        // Inside a template, paths start below its root ("Camera/Gun"), or name the root first.
        if (Object* o = root->findChild(path)) return o;
        // With a root "Player", the path "Player/Camera" was first sought as it stands; here its
        // first 7 characters go and "Camera" is sought instead.
        std::string prefix = root->name() + "/";
        if (path.rfind(prefix, 0) == 0) return root->findChild(path.substr(prefix.size()));
        return nullptr;
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Object* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string::npos) return r;
        // Roots may share a name: when this one lacks the child, the next of that name is tried.
        if (Object* o = r->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// Each entry carries its own file, object, component and field, because ctx_ has moved on since
// the reference was read. An entry's own template root goes before `templateRoot`, which serves
// the entries without one.
void SceneBuilder::resolve(const std::vector<Object*>& roots, Object* templateRoot) {
    auto pending = std::move(ctx_.pending);
    // A moved-from vector has no guaranteed content; clearing it makes sure that a second call
    // does not bind the same references again.
    ctx_.pending.clear();
    for (auto& p : pending) {
        Object* root = p.root ? p.root : templateRoot;
        Object* target = resolvePath(p.path, p.from, root, roots);
        std::string where = p.file;
        if (!p.objectPath.empty()) where += ": object '" + p.objectPath + "'";
        if (!p.component.empty()) where += ", component '" + p.component + "'";
        if (!p.field.empty()) where += ", field '" + p.field + "'";
        if (!target) {
            errors_.push_back(where + ": reference to '" + p.path + "' names no object");
            continue;
        }
        std::string err;
        if (!p.bind(target, err)) errors_.push_back(where + ": " + err);
    }
}

void SceneBuilder::discard(const std::vector<Object*>& roots) {
    for (Object* r : roots)
        if (r) engine_.destroyImmediate(r);
}

}  // namespace sl::content
