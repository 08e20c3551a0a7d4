#include "engine/app/app.h"

#include "engine/anim/clip.h"
#include "engine/app/services.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/content.h"
#include "engine/content/state_hash.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/store.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace sl {

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/strikeline";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/strikeline";
    return "./strikeline-data";
}

static std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += c;
    }
    return out + "\"";
}

// The world and the profile as one hex number: two runs that agree on it ended in the same state.
static std::string stateHash(const Engine& engine, const Store& profile) {
    StateHasher h;
    hashWorldState(engine, h);
    profile.forEach([&](std::string_view key, std::string_view value) {
        h.add(key);
        h.add(value);
    });
    return fmt::format("{:016x}", h.value);
}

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
    Store profile(dataDir + "/profile.db");
    setStore(&profile);

    int code = 0;
    {
        Engine engine;
        engine.headless = opt.headless;
        engine.random().seed(opt.seed);
        if (!installContent(engine, assets, !opt.headless)) return 1;
        Services services;
        if (!services.install(engine, opt)) return 2;  // refused: a bad --script or --replay file
        if (hooks.beforeFirstScene) hooks.beforeFirstScene(engine, opt);

        std::string first = opt.scene.empty() ? engine.sceneSource()->nameOf(0) : opt.scene;
        if (!engine.switchSceneNow(first)) {
            fmt::print(stderr, "strikeline: {}\n", engine.lastSceneError());
            return 1;
        }

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        int frames = 0;
        while (!engine.quitRequested()) {
            if (opt.frames >= 0 && frames >= opt.frames) break;
            if (opt.seconds >= 0 && engine.time().realTime + 1e-9 >= opt.seconds) break;
            double dt = opt.frameSeconds;
            if (!opt.headless) {
                auto now = Clock::now();
                dt = std::chrono::duration<double>(now - last).count();
                last = now;
                if (frames == 0) dt = opt.frameSeconds;
            }
            if (!services.pump(engine)) break;
            engine.frame(dt);
            services.present(engine);
            ++frames;
        }
        code = engine.exitCode();
        if (!opt.screenshot.empty() && !services.screenshot(opt.screenshot)) code = code ? code : 1;

        profile.flush();
        if (opt.summary) {
            std::vector<std::pair<std::string, std::string>> fields = {
                {"scene", jsonString(engine.activeScene().name())},
                {"frames", std::to_string(frames)},
                {"seconds", fmt::format("{:.3f}", engine.time().time)},
                {"real_seconds", fmt::format("{:.3f}", engine.time().realTime)},
                {"store_commits", std::to_string(profile.commitCount())},
                {"exit_code", std::to_string(code)},
                {"state_hash", jsonString(stateHash(engine, profile))},
            };
            if (hooks.summaryFields) hooks.summaryFields(engine, fields);
            std::string line = "{";
            for (size_t i = 0; i < fields.size(); ++i)
                line += (i ? ", " : "") + jsonString(fields[i].first) + ": " + fields[i].second;
            fmt::print("{}}}\n", line);
            std::fflush(stdout);
        }
        services.shutdown(engine);
    }
    setStore(nullptr);
    log::closeFile();
    return code;
}

}  // namespace sl
