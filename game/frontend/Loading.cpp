/*
 * Two paths lead to the mission load, the routine begun in start() and the LoadLevel operation;
 * both end in startMissionLoad(), which keeps the handle that missionLoad() hands out. A missing
 * panel or ad manager is logged once and does not stop the routine.
 */
#include "game/frontend/Loading.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/monetization/AdsInappManager.h"

namespace sl {

void Loading::describe(Describe<Loading>& d) {
    d.SL_FIELD(LoadingSlider);
    d.SL_FIELD(loadval);
    d.SL_FIELD(LoadingText);
    d.SL_FIELD(loadcomplete);
    d.SL_FIELD(sceneloaded);
    d.SL_FIELD(LOading);
    d.op("LOadFill", &Loading::LOadFill);
    d.op("LoadLevel", &Loading::LoadLevel);
}

void Loading::start() { startRoutine(LOadFill()); }

Routine Loading::LOadFill() {
    if (LOading)
        LOading->setActive(true);
    else
        log::once("Loading.LOading", log::Level::Warn, "Loading: no loading panel (LOading) set");
    co_await wait(1.0);
    if (AdsInappManager::instance)
        AdsInappManager::instance->ShowInterstitial();
    else
        log::once("Loading.noAds", log::Level::Warn, "Loading: no AdsInappManager; no interstitial before the mission");
    co_await wait(1.0);
    startMissionLoad();
}

// Does nothing until loadcomplete is set; sceneloaded then limits this path to one request.
void Loading::LoadLevel() {
    if (loadcomplete && !sceneloaded) {
        sceneloaded = true;
        startMissionLoad();
    }
}

void Loading::startMissionLoad() { load_ = engine().loadSceneInBackground(kMissionBuildIndex); }

}  // namespace sl
