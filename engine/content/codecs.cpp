// How scene data becomes field values, one codec per field type.
#include "engine/content/json_util.h"
#include "engine/content/load_context.h"
#include "engine/content/template_ref.h"
#include "engine/core/binding.h"
#include "engine/core/object.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>

namespace sl {

using content::Json;
using content::typeName;

namespace {

// T appears in no parameter, but it gives each field type its own instantiation and so its own
// static codec. Without it every call would share one function, since the read pointers have the
// same type, and all fields would get whichever codec was made first.
template <class T>
const FieldCodec& makeCodec(const char* name,
                            bool (*read)(const Json&, void*, LoadContext&, std::string&)) {
    static const FieldCodec c{name, read};
    return c;
}

// Hands ok back unchanged so that a codec can return it or test it in one line. err is written
// only on failure.
bool expect(bool ok, const Json& j, const char* what, std::string& err) {
    if (!ok) err = fmt::format("expected {}, got {}", what, typeName(j));
    return ok;
}

}  // namespace

template <>
const FieldCodec& CodecFor<bool>::get() {
    return makeCodec<bool>("bool", [](const Json& j, void* m, LoadContext&, std::string& e) {
        if (!expect(j.is_boolean(), j, "true or false", e)) return false;
        *static_cast<bool*>(m) = j.get<bool>();
        return true;
    });
}

template <>
const FieldCodec& CodecFor<int>::get() {
    return makeCodec<int>("int", [](const Json& j, void* m, LoadContext&, std::string& e) {
        if (j.is_number_float()) {
            // A whole number written as a float is accepted: 3.0 equals its floor and goes on,
            // while 3.5 is refused.
            double d = j.get<double>();
            if (std::floor(d) != d) return expect(false, j, "a whole number", e);
        }
        if (!expect(j.is_number(), j, "a whole number", e)) return false;
        // The range is checked as a double, which holds every 32-bit int exactly, before the cast,
        // because casting a double that does not fit an int is undefined. So 2147483647 is stored
        // and 2147483648 is refused.
        double d = j.get<double>();
        if (d < INT_MIN || d > INT_MAX) {
            e = "whole number out of range";
            return false;
        }
        *static_cast<int*>(m) = static_cast<int>(d);
        return true;
    });
}

template <>
const FieldCodec& CodecFor<float>::get() {
    return makeCodec<float>("float", [](const Json& j, void* m, LoadContext&, std::string& e) {
        if (!expect(j.is_number(), j, "a number", e)) return false;
        *static_cast<float*>(m) = j.get<float>();
        return true;
    });
}

template <>
const FieldCodec& CodecFor<double>::get() {
    return makeCodec<double>("double", [](const Json& j, void* m, LoadContext&, std::string& e) {
        if (!expect(j.is_number(), j, "a number", e)) return false;
        *static_cast<double*>(m) = j.get<double>();
        return true;
    });
}

template <>
const FieldCodec& CodecFor<std::string>::get() {
    return makeCodec<std::string>("text", [](const Json& j, void* m, LoadContext&, std::string& e) {
        if (!expect(j.is_string(), j, "text", e)) return false;
        *static_cast<std::string*>(m) = j.get<std::string>();
        return true;
    });
}

template <>
const FieldCodec& CodecFor<Vec2>::get() {
    return makeCodec<Vec2>("vec2", [](const Json& j, void* m, LoadContext&, std::string& e) {
        // readVec gets the address of x and a count, so this relies on y lying directly after x.
        // The Vec3 and Vec4 codecs depend on their layout in the same way.
        return expect(content::readVec(j, &static_cast<Vec2*>(m)->x, 2), j, "[x, y]", e);
    });
}

template <>
const FieldCodec& CodecFor<Vec3>::get() {
    return makeCodec<Vec3>("vec3", [](const Json& j, void* m, LoadContext&, std::string& e) {
        return expect(content::readVec(j, &static_cast<Vec3*>(m)->x, 3), j, "[x, y, z]", e);
    });
}

template <>
const FieldCodec& CodecFor<Vec4>::get() {
    return makeCodec<Vec4>("vec4", [](const Json& j, void* m, LoadContext&, std::string& e) {
        return expect(content::readVec(j, &static_cast<Vec4*>(m)->x, 4), j, "[x, y, z, w]", e);
    });
}

template <>
const FieldCodec& CodecFor<Quat>::get() {
    return makeCodec<Quat>("rotation", [](const Json& j, void* m, LoadContext&, std::string& e) {
        // Scene data gives a rotation as three angles in degrees, not as a quaternion. They are
        // read into a local first, so a refused value leaves the field as it was.
        Vec3 deg;
        if (!expect(content::readVec(j, &deg.x, 3), j, "euler degrees [x, y, z]", e)) return false;
        *static_cast<Quat*>(m) = fromEuler(deg);
        return true;
    });
}

template <>
const FieldCodec& CodecFor<Color>::get() {
    return makeCodec<Color>("colour", [](const Json& j, void* m, LoadContext&, std::string& e) {
        // The fourth entry starts at 1, so [0.2, 0.4, 0.6] becomes a colour with alpha 1.
        float v[4] = {1, 1, 1, 1};
        bool ok = content::readVec(j, v, 3) || content::readVec(j, v, 4);
        if (!expect(ok, j, "a colour [r, g, b] or [r, g, b, a]", e)) return false;
        *static_cast<Color*>(m) = Color(v[0], v[1], v[2], v[3]);
        return true;
    });
}

// Accepts an object whose single key is "ref", so a reference with an extra key is an error.
// contains is tested before the lookup because indexing a const Json with a missing key is
// undefined. Null is left to the callers, which handle it first.
static bool refPath(const Json& j, std::string& path, std::string& e) {
    if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
        path = j["ref"].get<std::string>();
        return true;
    }
    e = "expected a reference {\"ref\": \"path/to/object\"} or null, got " + typeName(j);
    return false;
}

template <>
const FieldCodec& CodecFor<ObjectRef>::get() {
    return makeCodec<ObjectRef>("object reference", [](const Json& j, void* m, LoadContext& ctx, std::string& e) {
        auto* ref = static_cast<ObjectRef*>(m);
        if (j.is_null()) {
            *ref = nullptr;
            return true;
        }
        std::string path;
        if (!refPath(j, path, e)) return false;
        // Only queues the work: the field is written when the queued call runs with the object
        // found for the path. The call holds the field's address, so the owner of the field must
        // not move or be destroyed before then.
        ctx.deferRef(path, [ref](Object* o, std::string&) {
            *ref = o;
            return true;
        });
        return true;
    });
}

namespace detail {

// Does the work of a component reference for any component type: find picks the component out of
// the object and set stores it in the member, so the type is known only to those two functions.
// Null clears the member at once, while a path is queued and checked later.
bool readComponentRef(const Json& j, void* member, LoadContext& ctx, std::string& e, Component* (*find)(Object*),
                      void (*set)(void*, Component*), const char* className) {
    if (j.is_null()) {
        set(member, nullptr);
        return true;
    }
    std::string path;
    if (!refPath(j, path, e)) return false;
    // Everything is captured by value, but className and member are bare pointers, so the text and
    // the field must outlive the queued call. Failures at that point go to err, not to e, which
    // belongs to this call.
    ctx.deferRef(path, [=](Object* o, std::string& err) {
        Component* c = find(o);
        if (!c) {
            err = fmt::format("object '{}' has no {} component", o->path(), className);
            return false;
        }
        set(member, c);
        return true;
    });
    return true;
}

}  // namespace detail

template <>
const FieldCodec& CodecFor<TemplateRef>::get() {
    return makeCodec<TemplateRef>("template", [](const Json& j, void* m, LoadContext&, std::string& e) {
        auto* t = static_cast<TemplateRef*>(m);
        if (j.is_null()) {
            *t = {};
            return true;
        }
        // The path may be a plain string or the "template" entry of an object. Unlike a reference,
        // the object may carry other keys, which are ignored.
        std::string path;
        if (j.is_string()) path = j.get<std::string>();
        else if (j.is_object() && j.contains("template") && j["template"].is_string())
            path = j["template"].get<std::string>();
        else {
            e = "expected a template {\"template\": \"templates/x.json\"}, got " + typeName(j);
            return false;
        }
        // Loaded at once, not queued, and into a local, so a failed load leaves the field
        // unchanged.
        TemplateRef loaded = loadTemplate(path);
        if (!loaded) {
            e = "template '" + path + "' cannot be loaded (see the line above)";
            return false;
        }
        *t = loaded;
        return true;
    });
}

template <>
const FieldCodec& CodecFor<Binding>::get() {
    return makeCodec<Binding>("binding", [](const Json& j, void* m, LoadContext& ctx, std::string& e) {
        auto* b = static_cast<Binding*>(m);
        if (!j.is_object() || !j.contains("call") || !j["call"].is_string()) {
            e = "expected a binding {\"target\": \"path\", \"call\": \"Class.operation\", \"args\": [...]}, got " +
                typeName(j);
            return false;
        }
        // Refusing unknown keys makes a slip such as "arg" for "args" an error instead of a call
        // that silently runs without its arguments.
        for (auto& [k, v] : j.items())
            if (k != "target" && k != "call" && k != "args") {
                e = "binding has an unknown key '" + k + "'";
                return false;
            }
        b->call = j["call"].get<std::string>();
        // The values below are appended, so an already filled binding must be emptied first or old
        // arguments would stay in front.
        b->args.clear();
        if (j.contains("args")) {
            if (!j["args"].is_array()) {
                e = "binding args must be a list";
                return false;
            }
            for (const Json& a : j["args"]) {
                Value v;
                if (!content::toValue(a, v, e)) return false;
                b->args.push_back(std::move(v));
            }
        }
        // Needs call and args filled in, and has to come before b->cls is read below.
        if (!resolveBinding(*b, e)) return false;
        // A binding without a "target" queues the path "." instead.
        std::string target = ".";
        if (j.contains("target")) {
            if (!j["target"].is_string()) {
                e = "binding target must be an object path";
                return false;
            }
            target = j["target"].get<std::string>();
        }
        const ClassInfo* cls = b->cls;
        // The target can be checked only once its object is known. b->target is set only if that
        // object has a component of the bound class; otherwise the error names the call, the
        // object and the class.
        ctx.deferRef(target, [b, cls](Object* o, std::string& err) {
            if (!detail::firstComponentOf(o, *cls)) {
                err = fmt::format("binding '{}': object '{}' has no {} component", b->call, o->path(), cls->name);
                return false;
            }
            b->target = o;
            return true;
        });
        return true;
    });
}

namespace detail {
// Returns the first match in the object's component order, or null. Classes match by address or by
// name, so two ClassInfo records with one name count as the same class. A component of a derived
// class with another name does not match.
Component* firstComponentOf(Object* o, const ClassInfo& cls) {
    for (auto& c : o->components())
        if (&c->classInfo() == &cls || c->classInfo().name == cls.name) return c.get();
    return nullptr;
}
}  // namespace detail

// Stores the loading position along with the path, because the context will have moved on to other
// fields by the time bind is called. bind returns false and fills its string when the object does
// not suit.
void LoadContext::deferRef(std::string path, std::function<bool(Object*, std::string&)> bind) {
    pending.push_back({std::move(path), file, objectPath, component, field, current, root, std::move(bind)});
}

// Builds the place for a message and skips the empty parts, for example "a.json: object 'Door',
// component 'Lock', field 'key'", or just "a.json" when nothing else is set.
std::string LoadContext::where() const {
    std::string w = file;
    if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

}  // namespace sl
