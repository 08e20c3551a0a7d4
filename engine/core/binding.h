// A named operation bound in scene data: which object, which class's operation, which
// arguments. Buttons, scripted sessions and timed events call through it.
#pragma once

#include "engine/core/describe.h"
#include "engine/core/ref.h"

#include <string>
#include <vector>

namespace sl {

struct Binding {
    ObjectRef target;
    std::string call;  // "Class.operation", as written in the scene
    const ClassInfo* cls = nullptr;
    const OpInfo* op = nullptr;
    std::vector<Value> args;

    // Calls the operation on every component of that class on the target; false (and a log
    // line once) when the target is gone.
    bool invoke() const;
    bool valid() const { return op != nullptr; }
};

inline void remapRefs(Binding& b, const HandleRemap& m) { remapRefs(b.target, m); }

// Resolves "Class.operation" against the registry and checks the arguments; false with a reason.
bool resolveBinding(Binding& b, std::string& error);

}  // namespace sl
