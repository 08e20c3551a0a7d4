#include "engine/app/app.h"

#include "engine/anim/clip.h"
#include "engine/app/services.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/content.h"
#include "engine/content/state_hash.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include "engine/app/web_page.h"

#include <emscripten.h>
#endif

namespace sl {

#ifdef __EMSCRIPTEN__
constexpr bool kBackgroundThreads = false;  // a page has no threads: content loads are deferred
#else
constexpr bool kBackgroundThreads = true;
#endif

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/strikeline";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/strikeline";
    return "./strikeline-data";
}

static std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += fmt::format("\\u{:04x}", c);
        else
            out += c;
    }
    return out + "\"";
}

std::string stateHash(const Engine& engine, const Store& profile) {
    StateHasher h;
    hashWorldState(engine, h);
    profile.forEach([&](std::string_view key, std::string_view value) {
        h.add(key);
        h.add(value);
    });
    return fmt::format("{:016x}", h.value);
}

double frameLimitWait(double elapsed, double maxFrameRate) {
    if (maxFrameRate <= 0) return 0;
    return std::max(0.0, 1.0 / maxFrameRate - elapsed);
}

// One run of the game, from the first scene to the summary line.
struct Run {
    Run(const AppOptions& o, const GameHooks& h, const std::string& storePath)
        : opt(o), hooks(h), profile(storePath), current(profile) {}

    // 0 when the first scene is up; otherwise the exit code.
    int start(const std::string& assets) {
#ifdef __EMSCRIPTEN__
        web::installPage(profile);  // before anything can commit to the store
#endif
        engine.headless = opt.headless;
        engine.random().seed(opt.seed);
        if (!installContent(engine, assets, !opt.headless && kBackgroundThreads)) return 1;
#ifdef __EMSCRIPTEN__
        waitForLateContent(engine, web::lateContentProgress);
#endif
        if (!services.install(engine, opt)) return 2;  // refused: a bad --script or --replay file
        if (hooks.beforeFirstScene) hooks.beforeFirstScene(engine, opt);
        std::string first = opt.scene.empty() ? engine.sceneSource()->nameOf(0) : opt.scene;
        if (!engine.switchSceneNow(first)) {
            fmt::print(stderr, "strikeline: {}\n", engine.lastSceneError());
            return 1;
        }
        last = Clock::now();
        return 0;
    }

    // One frame; false once the run is over.
    bool step() {
        if (engine.quitRequested()) return false;
        if (opt.frames >= 0 && frames >= opt.frames) return false;
        if (opt.seconds >= 0 && engine.time().realTime + 1e-9 >= opt.seconds) return false;
        double dt = opt.frameSeconds;
        if (!opt.headless) {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (frames == 0) dt = opt.frameSeconds;
        }
        if (!services.pump(engine)) return false;
        engine.frame(dt);
        services.present(engine);
        ++frames;
#ifndef __EMSCRIPTEN__
        // The browser paces frames itself; a headless run never waits.
        if (!opt.headless)
            if (double wait = frameLimitWait(std::chrono::duration<double>(Clock::now() - last).count(),
                                             engine.time().maxFrameRate);
                wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
#endif
        return true;
    }

    // The one-line JSON summary of the run so far.
    std::string summaryLine(int code) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"scene", jsonString(engine.activeScene().name())},
            {"frames", std::to_string(frames)},
            {"seconds", fmt::format("{:.3f}", engine.time().time)},
            {"real_seconds", fmt::format("{:.3f}", engine.time().realTime)},
            {"store_commits", std::to_string(profile.commitCount())},
            {"exit_code", std::to_string(code)},
            {"state_hash", jsonString(stateHash(engine, profile))},
        };
        if (const Renderer* r = Renderer::of(engine)) {
            const RenderStats& st = r->stats();
            fields.push_back({"draw_calls", std::to_string(st.drawCalls)});
            fields.push_back({"triangles", std::to_string(st.triangles)});
            fields.push_back({"texture_mb", fmt::format("{:.1f}", st.textureBytes / 1048576.0)});
        }
        if (hooks.summaryFields) hooks.summaryFields(engine, fields);
        std::string line = "{";
        for (size_t i = 0; i < fields.size(); ++i)
            line += (i ? ", " : "") + jsonString(fields[i].first) + ": " + fields[i].second;
        return line + "}";
    }

    // Ends the run: screenshot, last flush, summary, services down. Returns the exit code.
    int finish() {
        int code = engine.exitCode();
        if (!opt.screenshot.empty() && !services.screenshot(opt.screenshot)) code = code ? code : 1;
        profile.flush();
        if (opt.summary) {
            fmt::print("{}\n", summaryLine(code));
            std::fflush(stdout);
        }
        services.shutdown(engine);
        return code;
    }

    using Clock = std::chrono::steady_clock;
    AppOptions opt;
    GameHooks hooks;
    // The store is the game's before the engine exists and until the engine is gone:
    // components flush into it while the engine tears down.
    struct CurrentStore {
        explicit CurrentStore(Store& s) { setStore(&s); }
        ~CurrentStore() { setStore(nullptr); }
        CurrentStore(const CurrentStore&) = delete;
        CurrentStore& operator=(const CurrentStore&) = delete;
    };
    Store profile;
    CurrentStore current;
    Engine engine;
    Services services;
    Clock::time_point last;
    int frames = 0;
};

#ifdef __EMSCRIPTEN__
// The page gives the frames: one browser frame callback per game frame, never a loop that
// blocks the page. The run lives until it ends itself (or the page goes).
Run* g_run = nullptr;

void browserFrame() {
    if (g_run->step()) return;
    emscripten_cancel_main_loop();
    g_run->finish();
    delete g_run;
    g_run = nullptr;
    log::closeFile();
}

void runInBrowser(std::unique_ptr<Run> run) {
    g_run = run.release();
    emscripten_set_main_loop(browserFrame, 0, false);
}
#endif

int runApplication(const AppOptions& opt, const GameHooks& hooks) {
    log::Level lvl;
    if (!log::parseLevel(opt.logLevel, lvl)) {
        fmt::print(stderr, "strikeline: --log-level must be debug, info, warn, error or off\n");
        return 2;
    }
    log::setLevel(lvl);

    std::string assets = opt.assetsDir.empty() ? assetsDir() : opt.assetsDir;
    if (!std::filesystem::is_directory(assets)) {
        fmt::print(stderr, "strikeline: assets folder '{}' does not exist\n", assets);
        return 2;
    }
    registerEngineComponents();
    if (hooks.registerComponents) hooks.registerComponents();

    if (opt.checkContent) {
        std::vector<std::string> problems;
        bool ok = checkContent(assets, problems);
        ok &= checkAnimFolder(assets, problems);
        ok &= checkAudioFolder(assets, problems);
        InputBindings bindings;
        std::string bindErr;
        if (!InputBindings::load(assets + "/config/bindings.json", bindings, bindErr)) {
            problems.push_back(bindErr);
            ok = false;
        }
        for (const auto& p : problems) fmt::print(stderr, "{}\n", p);
        if (ok) fmt::print("content ok\n");
        return ok ? 0 : 1;
    }

    std::string dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        fmt::print(stderr, "strikeline: data folder '{}' cannot be created: {}\n", dataDir, ec.message());
        return 2;
    }
    log::openFile(dataDir + "/strikeline.log");

    // Owned by the run, not by this stack frame: in a browser the frames come from the page's
    // frame callback after this function has returned.
    auto run = std::make_unique<Run>(opt, hooks, dataDir + "/profile.db");
    if (int refused = run->start(assets)) {
        run.reset();
        log::closeFile();
        return refused;
    }
#ifdef __EMSCRIPTEN__
    runInBrowser(std::move(run));
    return 0;
#else
    while (run->step()) {
    }
    const int code = run->finish();
    run.reset();
    log::closeFile();
    return code;
#endif
}

#ifdef __EMSCRIPTEN__
// Hooks for the page and its tests.
extern "C" {
// Prints the run summary line so far (what a native run prints at exit).
EMSCRIPTEN_KEEPALIVE void sl_web_summary() {
    if (!g_run) return;
    fmt::print("{}\n", g_run->summaryLine(g_run->engine.exitCode()));
    std::fflush(stdout);
}
// Ends the run as closing the window would.
EMSCRIPTEN_KEEPALIVE void sl_web_quit() {
    if (g_run) g_run->engine.requestQuit();
}
// A stored integer (0 when missing).
EMSCRIPTEN_KEEPALIVE int sl_web_store_int(const char* key) { return g_run ? g_run->profile.getInt(key) : 0; }
}
#endif

}  // namespace sl
