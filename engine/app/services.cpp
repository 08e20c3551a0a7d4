/*
 * Puts the engine's subsystems onto an Engine and carries SDL events to them while the game runs.
 * install() comes first and fills the pointers in Impl; pump() then runs before each frame,
 * passing window, focus and input events on and deciding whether the mouse drives the interface or
 * the view. That choice is the captured flag, which SDL, the UI and the input must agree on.
 * shutdown() comes last, writing the input recording and taking the renderer down, so a screenshot
 * has to be taken before it.
 */
#include "engine/app/services.h"

#include "engine/anim/anim_system.h"
#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particles.h"
#include "engine/input/input.h"
#include "engine/net/net.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/script_runner.h"
#include "engine/ui/touch_pad.h"
#include "engine/ui/ui_system.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace sl {

void registerEngineComponents() {
    registerPhysicsComponents();
    registerRenderComponents();
    registerAudioComponents();
    registerAnimComponents();
    registerUiComponents();
    registerFxComponents();
}

// The raw pointers do not own what they point at. renderer is null before install() and again
// after shutdown(), which is why pump() and screenshot() test it.
struct Services::Impl {
    Engine* engine = nullptr;
    Renderer* renderer = nullptr;
    Input* input = nullptr;
    bool captured = false;
    std::string recordPath;

    // Desktop mouse look: a click on the look area (or on no widget) while a scene has a look
    // pad captures the cursor, so motion turns the view and the buttons fire through their keys.
    // The back key, lost focus or a scene without a look pad gives the cursor back.
    void setCaptured(Engine& e, bool on) {
        // Repeated requests end here, so Escape or lost focus with a free cursor does not touch
        // SDL, the UI or the input.
        if (captured == on) return;
        captured = on;
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        if (UiSystem* ui = UiSystem::of(e)) ui->setCursorCaptured(on);
        if (input) input->mouseAsTouch = !on;
    }
    static bool lookPadShown(Engine& e) {
        for (TouchPad* p : e.findAllOfType<TouchPad>())
            if (p->isActiveAndEnabled() && p->mouseLook) return true;
        return false;
    }
    void onMouseDown(Engine& e, Vec2 at) {
        if (captured || !lookPadShown(e)) return;
        UiSystem* ui = UiSystem::of(e);
        Object* top = ui ? ui->topObjectAt(at) : nullptr;
        // A click whose top object has no TouchPad, such as a button over the view, leaves the
        // cursor free so the interface keeps working.
        if (!top || top->getComponent<TouchPad>()) setCaptured(e, true);
    }
};

Services::Services() : impl_(std::make_unique<Impl>()) {}
Services::~Services() = default;

bool Services::install(Engine& engine, const AppOptions& options) {
    impl_->engine = &engine;
    installPhysics(engine);
    impl_->input = installInput(engine, assetsDir() + "/config/bindings.json");
    // A replay that cannot be loaded stops the install, and Run::start then ends with exit code 2
    // before a scene is loaded.
    if (!options.replay.empty()) {
        std::string error;
        if (!impl_->input->loadReplay(options.replay, error)) {
            std::fprintf(stderr, "strikeline: %s\n", error.c_str());
            return false;
        }
    }
    if (!options.record.empty()) {
        impl_->input->startRecording();
        impl_->recordPath = options.record;
    }
    Input::configureSdlHints();
#ifndef __EMSCRIPTEN__  // a page always has its canvas
    // This must come before the renderer is installed, since SDL picks its video driver when video
    // starts. The final 0 keeps a driver the user has already set in the environment.
    if (!options.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);  // screenshots without an X server
#endif
    impl_->renderer = &installRenderer(engine, options.headless, options.width, options.height);
    // A name that parseQuality rejects leaves the renderer's quality as it was, and the run goes
    // on.
    if (Quality q; parseQuality(options.quality, q)) impl_->renderer->setQuality(q);
    installAudio(engine, options.headless);
    // Nobody reads the silent backend's list of what played in a run of the game itself.
    if (auto* silent = dynamic_cast<SilentAudioBackend*>(&Audio::of(engine).backend())) silent->setRecording(false);
    installAnim(engine);
    installUi(engine);
    if (Window* w = impl_->renderer->window()) {
        // Gamepads are opened as they connect; the subsystem must run for those events to come.
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        // Gives the input its starting size; later changes arrive as events in pump().
        if (impl_->input) impl_->input->setWindowSize(int(w->sizeInPoints().x), int(w->sizeInPoints().y));
    }
    installNet(engine, options.headless ? NetMode::Offline : NetMode::Online);
    if (!options.script.empty()) {
        std::string error;
        auto runner = ScriptRunner::load(options.script, error);
        if (!runner) {
            log::error(error);
            std::fprintf(stderr, "strikeline: %s\n", error.c_str());
            return false;
        }
        ScriptRunner::install(engine, std::move(runner));
    }
    return true;
}

bool Services::pump(Engine& engine) {
    Window* w = impl_->renderer ? impl_->renderer->window() : nullptr;
    // Having no window does not count as a closed one: the run goes on until its frame or time
    // limit, or a quit request.
    if (!w) return true;
    const bool open = w->pump([&](const void* ev) {
        const auto& e = *static_cast<const SDL_Event*>(ev);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && impl_->input)
            impl_->input->setWindowSize(e.window.data1, e.window.data2);
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.setFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.setFocus(false);
        } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
            engine.setFocus(true);
        } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
            engine.setFocus(false);
        }
        // The cursor is released before the input handles the same event, so mouseAsTouch is
        // already back on by then.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) impl_->setCaptured(engine, false);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            impl_->setCaptured(engine, false);
        if (impl_->input) impl_->input->handleSdlEvent(e);
        // The input has seen the click by now, still with mouseAsTouch on, and capture starts
        // after it. SDL marks mouse events made from touches with SDL_TOUCH_MOUSEID, so a finger
        // never captures the cursor.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            impl_->onMouseDown(engine, {float(e.button.x), float(e.button.y)});
    });
    if (!open) return false;
    // Catches a look pad that went away without an event, as on a scene change. The search through
    // the objects runs only while the cursor is captured.
    if (impl_->captured && !Impl::lookPadShown(engine)) impl_->setCaptured(engine, false);
    return true;
}

void Services::present(Engine&) {}

bool Services::screenshot(const std::string& path) {
    // Run::finish turns false into exit code 1, unless the run already has a nonzero code.
    if (!impl_->renderer) return false;
    return impl_->renderer->saveScreenshot(path);
}

void Services::shutdown(Engine& engine) {
    if (impl_->input && !impl_->recordPath.empty()) {
        std::string error;
        // A recording that cannot be saved is logged and leaves the exit code alone.
        if (impl_->input->saveRecording(impl_->recordPath, error))
            log::infof("input recording: {} events written to '{}'", impl_->input->recordedEvents(), impl_->recordPath);
        else
            log::error(error);
    }
    uninstallRenderer(engine);
    impl_->renderer = nullptr;
}

}  // namespace sl
