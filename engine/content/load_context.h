// What a field codec sees while a scene or template is built: where it is (for error messages),
// where the assets are, and a way to resolve object references once every object exists.
#pragma once

#include "engine/core/handle.h"

#include <functional>
#include <string>
#include <vector>

namespace sl {

class Object;
class Engine;

class LoadContext {
public:
    Engine* engine = nullptr;
    std::string assetsDir;  // absolute path of assets/
    std::string file;       // file being read, relative to assetsDir
    std::string objectPath; // "Levels/Level1/SpawnPoint"
    std::string component;  // class name
    std::string field;      // field name
    bool checkOnly = false; // --check-content: validate, build nothing lasting

    // Resolves `path` (from the scene or template root, "a/b"; "." is the current object) after
    // every object exists and calls `bind` with it; an unresolvable path is an error that names
    // this context's file, object, component and field.
    void deferRef(std::string path, std::function<bool(Object*, std::string& error)> bind);

    // "file: object 'X', component 'Y', field 'Z': message"
    std::string where() const;
    std::string assetPath(const std::string& relative) const { return assetsDir + "/" + relative; }

    struct Pending {
        std::string path, file, objectPath, component, field;
        Object* from = nullptr;
        Object* root = nullptr;  // template instance root the path starts from; null: the scene
        std::function<bool(Object*, std::string&)> bind;
    };
    std::vector<Pending> pending;
    Object* current = nullptr;  // object whose fields are being read
    Object* root = nullptr;     // root for paths: scene root (null) or template instance root
};

}  // namespace sl
