// A float field of a component on another object, named in scene data, that the touch controls
// write their axis values into:
//
//   "xAxis": {"ref": "GameManager", "field": "FPSPlayerController.xValue"}
//
// The class and field are checked against the class registry when the scene loads (the field
// must be a described float), and the object must carry that component. The object is looked
// up again by its path whenever the one found at load has gone, so a replaced controller keeps
// receiving values.
#pragma once

#include "engine/core/describe.h"
#include "engine/core/ref.h"

#include <string>

namespace sl {

class Engine;

// Where a touch control writes one axis value.
struct FloatField {
    ObjectRef target;
    std::string path;  // object path, for finding it again
    std::string name;  // "Class.field", as written
    const ClassInfo* cls = nullptr;
    const FieldInfo* field = nullptr;

    explicit operator bool() const { return field != nullptr; }
    // Writes `v` into the first component of the class on the target; false (and one log line)
    // when there is no such object or component any more.
    bool set(Engine& engine, float v);
    // The same without the log line, for clean-up paths where the target may be going away.
    bool setQuietly(Engine& engine, float v);
    // Reads it back (0 when unresolvable); for tests and the debug overlay.
    float get(Engine& engine) const;

    // Points at `call` ("Class.field") on `object` from code; false with `error` when the class
    // has no float field of that name.
    bool bind(Object* object, const std::string& classDotField, std::string& error);
};

}  // namespace sl
