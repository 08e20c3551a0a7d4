// SDL2 window and GL context creation, event pumping.
#include "engine/render/window.h"

#include "engine/core/log.h"

#include <SDL.h>
#include "engine/render/gl.h"

namespace sl {

namespace {

SDL_Window* createWindow(const std::string& title, int w, int h, bool hidden) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
}

// SDL reads these attributes when it creates the window and again for the context, so this runs
// before createWindow. The reset drops whatever the previous attempt asked for.
void requestContext(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

Window::~Window() { close(); }

// Reopening replaces the current window. On failure window_ stays null and error_ holds the
// reason.
bool Window::open(const std::string& title, int width, int height, bool hidden) {
    close();
    error_.clear();
    if (width <= 0 || height <= 0) {
        error_ = "window size must be positive";
        return false;
    }
    // Touches and the mouse arrive as their own events; synthesised copies would press twice.
    SDL_SetHintWithPriority(SDL_HINT_TOUCH_MOUSE_EVENTS, "0", SDL_HINT_DEFAULT);
    // Default priority lets a value already set at a higher priority, or through the environment,
    // win over these two.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_TOUCH_EVENTS, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // Video is started only if nobody has done so yet, and ownsVideo_ remembers it, so close()
    // won't shut down video that other code started.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
    }
    // ES 3.0 is what phones have; desktop drivers without ES get a 3.3 core context, which runs
    // the same shaders with another version line.
    for (bool es : {true, false}) {
        // Each attempt gets a fresh window, because the attributes shape the window's pixel format
        // as well as its context.
        requestContext(es);
        SDL_Window* w = createWindow(title, width, height, hidden);
        if (!w) {
            error_ = std::string("window: ") + SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(w);
        if (!ctx) {
            error_ = std::string(es ? "GL ES 3.0 context: " : "GL 3.3 core context: ") + SDL_GetError();
            SDL_DestroyWindow(w);
            continue;
        }
        SDL_GL_MakeCurrent(w, ctx);
        // Read from the context actually received, since a driver may answer a request with
        // another profile.
        const bool isEs = !glContextIsDesktop();
        if (glContextVersion() < 30) {
            error_ = "GL context older than 3.0";
            SDL_GL_DeleteContext(ctx);
            SDL_DestroyWindow(w);
            continue;
        }
        window_ = w;
        context_ = ctx;
        es_ = isEs;
        // A successful second attempt would otherwise leave the first one's message behind.
        error_.clear();
        break;
    }
    // Both attempts failed; error_ keeps the reason of the last one.
    if (!window_) {
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ownsVideo_ = false;
        return false;
    }
    // Swap interval and sizes need window_ set and the context current, so they come after the
    // loop.
    setVsync(true);
    refreshSize();
    log::infof("window {}x{} pixels, {} {}", static_cast<int>(pixels_.x), static_cast<int>(pixels_.y),
               es_ ? "OpenGL ES" : "OpenGL", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Tears down in reverse order of creation: context, window, then video. Handles and flag are
// reset, so a repeated call, or the destructor after it, does nothing.
void Window::close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    context_ = window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::setVsync(bool on) {
    // SDL returns nonzero when the interval is refused. Only a refused "on" falls back to 0; a
    // refused "off" is left alone.
    if (window_ && SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) SDL_GL_SetSwapInterval(0);
}

// The two sizes differ on scaled displays: a 1280x720 point window at scale 2 has 2560x1440
// pixels.
void Window::refreshSize() {
    if (!window_) return;
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &pw, &ph);
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    pixels_ = {static_cast<float>(pw), static_cast<float>(ph)};
    points_ = {static_cast<float>(w), static_cast<float>(h)};
}

// keepOpen is local, so a quit request is reported by this one call only; the caller must act on
// the false. The remaining events are still delivered after a quit.
bool Window::pump(const std::function<void(const void*)>& onEvent) {
    bool keepOpen = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) keepOpen = false;
        // Sizes are refreshed before the handler runs, so it already sees the new ones.
        if (ev.type == SDL_WINDOWEVENT &&
            (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED))
            refreshSize();
        // The pointer refers to the local ev, which the next poll overwrites; a handler must copy
        // what it wants to keep.
        if (onEvent) onEvent(&ev);
    }
    return keepOpen;
}

}  // namespace sl
