// A template (a reusable object tree in assets/templates/) named by a field, and spawning
// copies of it at run time.
#pragma once

#include "engine/core/math.h"

#include <memory>
#include <string>

namespace sl {

class Object;
class Engine;
struct TemplateData;

struct TemplateRef {
    std::string path;                    // relative to assets/, "templates/bullet_mark.json"
    std::shared_ptr<const TemplateData> data;  // parsed when the field was loaded
    explicit operator bool() const { return data != nullptr; }
};

// Builds a copy of the template as a new root object (or under `parent`), wakes it, and returns
// it; null (with a log line) when the reference is empty or its content is bad.
Object* spawn(const TemplateRef& t, Vec3 position, Quat rotation, Object* parent = nullptr);
Object* spawn(const TemplateRef& t);
// Loads a template by path (cached), for code that spawns without a field.
TemplateRef loadTemplate(const std::string& path);

}  // namespace sl
