/*
 * Splits a call's text once into class and operation pointers, so that invoking it needs no
 * registry lookup. resolveBinding has to succeed first: until op is set, invoke only warns and
 * returns false.
 */
#include "engine/core/binding.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace sl {

bool resolveBinding(Binding& b, std::string& error) {
    // The first dot splits the text, so "A.b.c" asks class "A" for operation "b.c".
    size_t dot = b.call.find('.');
    if (dot == std::string::npos) {
        error = "call '" + b.call + "' must be written Class.operation";
        return false;
    }
    std::string cls = b.call.substr(0, dot), op = b.call.substr(dot + 1);
    b.cls = ClassRegistry::get().find(cls);
    if (!b.cls) {
        error = "call '" + b.call + "': no component class '" + cls + "'";
        return false;
    }
    b.op = b.cls->op(op);
    if (!b.op) {
        error = "call '" + b.call + "': class '" + cls + "' has no operation '" + op + "'";
        return false;
    }
    std::string why;
    if (!b.op->check(b.args, why)) {
        error = "call '" + b.call + "' " + why;
        // valid() and invoke() test op alone, so clearing it is enough to disable the binding.
        b.op = nullptr;
        return false;
    }
    return true;
}

bool Binding::invoke() const {
    Object* o = target.get();
    if (!op || !o || o->destroyed()) {
        log::once("binding-gone:" + call, log::Level::Warn, "binding '" + call + "' has no live target; ignored");
        return false;
    }
    bool any = false;
    // The size is read again each round because the operation called may change the list.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (&c->classInfo() == cls || c->classInfo().name == cls->name) {
            op->call(*c, args);
            any = true;
        }
    }
    return any;
}

}  // namespace sl
