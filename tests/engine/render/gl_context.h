// A hidden GL renderer installed on a test's engine. Without a display the SDL offscreen driver
// gives a context; `open` returns false with the reason where none can start, and the test
// skips. What the driver allocates while it is open is left out of the leak report.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/gl_leaks.h"

namespace sl {

struct GlContext {
    std::shared_ptr<Renderer> gl;
    bool ignoring = false;

    bool open(Engine& engine, int width, int height, std::string& error) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SL_GL_LEAKS_IGNORED_BEGIN();
        ignoring = true;
        gl = createGlRenderer(width, height, error, true);
        if (!gl) return false;
        engine.setService<Renderer>(gl);
        engine.addSystem(gl.get());
        return true;
    }
    void close(Engine& engine) {
        if (gl) {
            engine.removeSystem(gl.get());
            engine.removeService<Renderer>();
            gl.reset();  // closes the window and the context
        }
        if (ignoring) SL_GL_LEAKS_IGNORED_END();
        ignoring = false;
    }
};

}  // namespace sl
