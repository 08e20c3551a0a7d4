// Prepares an engine to run the shipped scenes headless: every component registered, the real
// assets, an in-memory profile with a level chosen, and ad networks that never fill; or the whole
// mission with every service a headless run has, as the frame tests and benchmarks measure it.
#pragma once

#include "engine/ads/ads.h"
#include "engine/anim/anim_system.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/player/Autopilot.h"
#include "game/register_game.h"

#include <string>

namespace sl::test {

// False when the build list cannot be read. The caller owns `store` and clears it with
// setStore(nullptr) when done.
inline bool prepareShippedGame(Engine& engine, Store& store, int level, float timeLimit = 65.0f,
                               const char* adsMode = "none") {
    registerEngineComponents();
    registerGameComponents();
    setStore(&store);
    ads::setAdsMode(adsMode);
    if (!installContent(engine, SL_ASSETS_DIR, false)) return false;
    ads::installAds(engine, true);
    store.setInt("levelSelected", level);
    store.setFloat("Level" + std::to_string(level) + "Time", timeLimit);
    return true;
}

// "MainGame" at level 1 with physics, input, audio, animation and the interface on the null
// renderer: a profile past its first run and a countdown that never ends the run. `adsMode`
// "sim" has networks that fill (one that never fills retries for ever, and its retries are not
// a frame's work). False when the scene does not load.
inline bool openShippedMission(Engine& engine, Store& store, bool autopilot, const char* adsMode = "none",
                               int level = 1) {
    if (!prepareShippedGame(engine, store, level, 100000.0f, adsMode)) return false;
    store.setInt("settingsDone8", 2000);  // the first-run defaults are in: they keep the time above
    installPhysics(engine);
    installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
    installRenderer(engine, true);
    installAudio(engine, true);
    // As in a run of the game: the list of what played is a tool of the other tests.
    if (auto* silent = dynamic_cast<SilentAudioBackend*>(&Audio::of(engine).backend())) silent->setRecording(false);
    installAnim(engine);
    installUi(engine);
    if (autopilot) Autopilot::install(engine);
    return engine.switchSceneNow("MainGame");
}

}  // namespace sl::test
