// The game window: an SDL2 window in landscape with an OpenGL ES 3.0 context (a desktop 3.3 core
// context where ES is missing), GL functions loaded by libepoxy. SDL stays inside this folder:
// events leave as opaque pointers to SDL_Event for the input service to read.
#pragma once

#include "engine/core/math.h"

#include <functional>
#include <string>

namespace sl {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its context current; false with the reason in error().
    // With no display, SDL_VIDEODRIVER=offscreen still gives a real GL context.
    bool open(const std::string& title, int width, int height, bool hidden = false);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Presents the back buffer.
    void swap();
    // Vertical sync on or off (ignored where the driver cannot).
    void setVsync(bool on);

    // Drawable size in pixels (larger than the window size on high-DPI screens).
    Vec2 sizeInPixels() const { return pixels_; }
    // Window size in screen points (what the system reports pointer positions in).
    Vec2 sizeInPoints() const { return points_; }

    // Reads every pending event, keeps the size up to date on resizes and hands each event to
    // `onEvent` as a `const SDL_Event*`. Returns false once the user asked to close the window.
    bool pump(const std::function<void(const void* sdlEvent)>& onEvent = {});

    // True for an OpenGL ES context, false for desktop core.
    bool isEs() const { return es_; }
    const std::string& error() const { return error_; }
    // The SDL_Window*, for glue code that needs it (text input, relative mouse).
    void* nativeHandle() const { return window_; }

private:
    void refreshSize();

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    Vec2 pixels_{0, 0}, points_{0, 0};
    bool es_ = false;
    bool ownsVideo_ = false;
    std::string error_;
};

}  // namespace sl
