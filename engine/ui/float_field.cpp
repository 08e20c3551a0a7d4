/*
 * Turns a "Class.field" name into registry entries and uses them to read or write a float inside a
 * live component. Binding checks the name and type once; each later access finds the object, by
 * reference or else by path, then its component, and goes through the field's accessor.
 */
#include "engine/ui/float_field.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sl {
namespace {

bool resolveName(FloatField& f, const std::string& classDotField, std::string& error) {
    const size_t dot = classDotField.find('.');
    // Rejects "speed", ".speed" and "Player." alike. The split is at the first dot, so "A.b.c"
    // looks for field "b.c" in class A.
    if (dot == std::string::npos || dot == 0 || dot + 1 == classDotField.size()) {
        error = "field '" + classDotField + "' must be written Class.field";
        return false;
    }
    const std::string cls = classDotField.substr(0, dot), name = classDotField.substr(dot + 1);
    f.cls = ClassRegistry::get().find(cls);
    if (!f.cls) {
        error = "field '" + classDotField + "': no component class '" + cls + "'";
        return false;
    }
    const FieldInfo* fi = f.cls->field(name);
    if (!fi) {
        error = "field '" + classDotField + "': class '" + cls + "' has no field '" + name + "'";
        return false;
    }
    // The accessor's result is later cast to float* unchecked, so this comparison is what keeps
    // other types out.
    if (fi->codec != &CodecFor<float>::get()) {
        error = "field '" + classDotField + "' is a " + fi->codec->typeName + ", not a float";
        return false;
    }
    f.field = fi;
    f.name = classDotField;
    return true;
}

Component* componentOf(Object* o, const ClassInfo& cls) {
    if (!o || o->destroyed()) return nullptr;
    return detail::firstComponentOf(o, cls);
}

}  // namespace

bool FloatField::bind(Object* object, const std::string& classDotField, std::string& error) {
    if (!resolveName(*this, classDotField, error)) return false;
    target = object;
    path = object ? object->path() : std::string();
    // A null object is accepted: the name is still checked, but there is no component to look for.
    if (object && !componentOf(object, *cls)) {
        error = "object '" + path + "' has no " + cls->name + " component";
        // Leaves the binding empty, so later calls return early.
        field = nullptr;
        return false;
    }
    return true;
}

bool FloatField::set(Engine& engine, float v) {
    if (!field) return false;
    Object* o = target.get();
    if ((!o || o->destroyed()) && !path.empty()) {
        o = engine.find(path);
        // Remembers the replacement, sparing the next write the path search; setQuietly() and
        // get() search without storing.
        target = o;
    }
    Component* c = componentOf(o, *cls);
    if (!c) {
        // The key joins path and field, so a control writing repeatedly logs once per target.
        log::once("float-field-gone:" + path + ":" + name, log::Level::Warn,
                  "touch control: no " + cls->name + " on '" + path + "' to write " + name + " into; skipped");
        return false;
    }
    *static_cast<float*>(field->access(*c)) = v;
    return true;
}

bool FloatField::setQuietly(Engine& engine, float v) {
    if (!field) return false;
    Object* o = target.get();
    if (!o && !path.empty()) o = engine.find(path);
    Component* c = componentOf(o, *cls);
    if (!c) return false;
    *static_cast<float*>(field->access(*c)) = v;
    return true;
}

float FloatField::get(Engine& engine) const {
    if (!field) return 0;
    Object* o = target.get();
    if (!o && !path.empty()) o = engine.find(path);
    Component* c = componentOf(o, *cls);
    return c ? *static_cast<float*>(field->access(*c)) : 0.0f;
}

// The scene-file codec lives with the other interface codecs (ui_codecs.cpp).
bool resolveFloatFieldName(FloatField& f, const std::string& classDotField, std::string& error) {
    return resolveName(f, classDotField, error);
}

}  // namespace sl
