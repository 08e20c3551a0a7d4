// Builds object trees from parsed scene and template data, unawakened; reports every problem.
#pragma once

#include "engine/content/json_util.h"
#include "engine/content/load_context.h"
#include "engine/core/describe.h"

#include <string>
#include <vector>

namespace sl {
class Engine;
class Object;
}  // namespace sl

namespace sl::content {

class SceneBuilder {
public:
    SceneBuilder(Engine& engine, std::string assetsDir, std::string file);

    // One object spec (and its children) under `parent` (null: a root). Template instances
    // are expanded in place.
    Object* buildObject(const Json& spec, Object* parent, const std::string& parentPath);
    // Resolves the deferred references against `roots` (scene) or `templateRoot`.
    void resolve(const std::vector<Object*>& roots, Object* templateRoot);

    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    std::string joinedErrors() const;
    // Destroys whatever was built (never awakened, so no lifecycle runs).
    void discard(const std::vector<Object*>& roots);

private:
    void error(const std::string& msg);
    void readComponent(Object* o, const Json& spec, bool overrideExisting);
    void readFields(Component* c, const Json& spec);
    bool readField(const FieldCodec& codec, const Json& j, void* member, std::string& err);
    Object* expandTemplate(const Json& spec, Object* parent, const std::string& parentPath, int depth);

    std::string chain() const;

    Engine& engine_;
    LoadContext ctx_;
    std::vector<std::string> errors_;
    int templateDepth_ = 0;
    int childDepth_ = 0;
    size_t built_ = 0;                    // objects made by this builder (one scene or one spawn)
    bool overBudget_ = false;             // reported once; nothing more is built
    std::vector<std::string> templates_;  // the templates being expanded, outermost first
};

// What one scene or one spawn may create: content past these is refused with a clear error
// rather than building for ever (a template that fans out into itself) or overflowing the
// stack (children nested without end).
inline constexpr size_t kMaxObjectsPerBuild = 100000;
inline constexpr int kMaxChildDepth = 64;

}  // namespace sl::content
