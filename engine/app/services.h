// Installs the engine services a run needs (physics, audio, input, renderer, interface, web,
// ads) and pumps the platform each frame.
#pragma once

#include "engine/app/app.h"

#include <memory>
#include <string>

namespace sl {

class Engine;

// Registers the engine's own component classes (colliders, renderers, widgets, ...).
void registerEngineComponents();

class Services {
public:
    Services();
    ~Services();
    bool install(Engine& engine, const AppOptions& options);
    // Platform events before the frame; false when the window was closed.
    bool pump(Engine& engine);
    void present(Engine& engine);
    bool screenshot(const std::string& path);
    void shutdown(Engine& engine);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sl
