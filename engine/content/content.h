// Scene and template files to live objects: the build list, loading by name or index (also in
// the background), spawning templates, and the content check run by --check-content.
#pragma once

#include "engine/core/engine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sl {

// Points the loader at assets/ (absolute path) and installs the scene source on the engine.
// Returns false (with the reason logged) when the build list cannot be read. Without
// `backgroundThreads` a background load reads its file at once: headless runs must not depend
// on how fast a thread happens to be.
bool installContent(Engine& engine, const std::string& assetsDir, bool backgroundThreads = true);
// Content that arrives after start-up (the browser build fetches what the first scene does
// not use once that scene is up). From now on every scene but the first of the build list
// waits for it: a switch to one is held and a background load stays short of done until
// `arrived` (0..1, the share downloaded) reaches 1. False without a content scene source.
bool waitForLateContent(Engine& engine, std::function<float()> arrived);
const std::string& assetsDir();
void setAssetsDir(const std::string& dir);

// Validates every scene, template and JSON file under assets/; each problem is one line naming
// file, object, component and field. True when there is none.
bool checkContent(const std::string& assetsDir, std::vector<std::string>& problems);

// The number of direct children of the object at `objectPath` ("Levels", "A/B") in the file of
// `scene`, read without building the scene; -1 (logged) when the file or the object is missing.
// Children tagged `exceptTag` (when not empty) are not counted.
int sceneChildCount(const std::string& scene, const std::string& objectPath, const std::string& exceptTag = "");

// Builds one object tree from a JSON text (tests, tools); null with `error` on bad content.
Object* buildFromText(Engine& engine, const std::string& jsonText, std::string& error);

}  // namespace sl
