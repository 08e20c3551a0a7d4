// Prepares an engine to run the shipped scenes headless: every component registered, the real
// assets, an in-memory profile with a level chosen, and ad networks that never fill.
#pragma once

#include "engine/ads/ads.h"
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "game/register_game.h"

namespace sl::test {

// False when the build list cannot be read. The caller owns `store` and clears it with
// setStore(nullptr) when done.
inline bool prepareShippedGame(Engine& engine, Store& store, int level, float timeLimit = 65.0f) {
    registerEngineComponents();
    registerGameComponents();
    setStore(&store);
    ads::setAdsMode("none");
    if (!installContent(engine, SL_ASSETS_DIR, false)) return false;
    ads::installAds(engine, true);
    store.setInt("levelSelected", level);
    store.setFloat("Level" + std::to_string(level) + "Time", timeLimit);
    return true;
}

}  // namespace sl::test
