// The OpenGL ES 3 backend behind a window. Internal to the render folder: the rest of the engine
// reaches it through Renderer (installRenderer picks it).
#pragma once

#include "engine/render/renderer.h"

#include <memory>
#include <string>

namespace sl {

// Opens a window of width x height pixels with a GL context and the renderer drawing into it;
// null with the reason in `error` when no window or context can start.
std::shared_ptr<Renderer> createGlRenderer(int width, int height, std::string& error, bool hiddenWindow = false);

}  // namespace sl
