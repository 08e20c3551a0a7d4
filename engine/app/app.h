// The application: command-line options, data directory, log, store, services, the main loop
// (window or headless) and the one-line JSON summary at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sl {

class Engine;
class Store;

struct AppOptions {
    bool headless = false;
    std::string scene;    // start here instead of build index 0
    double seconds = -1;  // stop after this much time (headless: frames x fixed frame length)
    int frames = -1;      // stop after this many frames
    uint64_t seed = 1;
    std::string dataDir;  // default: the user's data directory
    bool summary = false;
    std::string logLevel = "info";
    bool checkContent = false;
    std::string assetsDir;   // default: the assets/ the binary was built with
    std::string screenshot;  // write the last frame here (windowed runs)
    int width = 1280, height = 720;
    std::string quality = "high";  // renderer quality: low, medium or high
    std::string script;            // scripted session (JSON list of presses)
    std::string record;            // write every input event of the run here
    std::string replay;            // feed a recorded run's input events back
    std::string ads = "sim";       // "sim" or "none"
    int level = -1;                // --level N: straight into the mission
    bool autoplay = false;
    double frameSeconds = 1.0 / 60.0;  // headless frame length
};

// What the game adds to the application: registering its components, scene-independent set-up,
// and fields for the summary line (key, JSON text of the value).
struct GameHooks {
    std::function<void()> registerComponents;
    std::function<void(Engine&, const AppOptions&)> beforeFirstScene;
    std::function<void(Engine&, std::vector<std::pair<std::string, std::string>>&)> summaryFields;
};

// Runs the whole application; returns the process exit code.
int runApplication(const AppOptions& options, const GameHooks& hooks);

// How long a frame that took `elapsed` seconds waits before the next one begins, so that no
// more than `maxFrameRate` frames run in a second (0 or less: no limit, no wait).
double frameLimitWait(double elapsed, double maxFrameRate);

// The world and the profile as one hex number: two runs that agree on it ended in the same state.
std::string stateHash(const Engine& engine, const Store& profile);

// The default data directory: $XDG_DATA_HOME/strikeline or ~/.local/share/strikeline.
std::string defaultDataDir();

}  // namespace sl
