/*
 * Handles pausing and leaving a mission, with the engine's time scale and the pause canvas as the
 * shared state. The back key, the pause button and a loss of focus all freeze time and show the
 * canvas; resuming, replaying or going to the menu sets the scale back to 1. Music stops when the
 * mission starts, plays on the pause screen and stops again on resume. Managers are found by
 * object name at each use, and a missing one skips just its own step.
 */
#include "game/mission/MainGameUIManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/frontend/Initiate.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SoundManager.h"
#include "game/monetization/AdsInappManager.h"

namespace sl {

Ref<MainGameUIManager> MainGameUIManager::instance;

namespace {

constexpr int kMissionBuildIndex = 4;

// The persistent managers, by the scene-object names they live on.
template <class T>
T* managerOn(Engine& e, const char* objectName) {
    Object* o = e.find(objectName);
    T* c = o ? o->getComponent<T>() : nullptr;
    // Covers both a missing object and an object without the component; callers must test the
    // result for null.
    if (!c)
        log::once(std::string("MainGameUIManager.") + objectName, log::Level::Warn,
                  std::string("MainGameUIManager: no \"") + objectName + "\" in the scene; skipped");
    return c;
}

void clickSound(Engine& e) {
    if (auto* s = managerOn<SoundManager>(e, "SoundManager")) s->playSound();
}

}  // namespace

void MainGameUIManager::describe(Describe<MainGameUIManager>& d) {
    d.SL_FIELD(pauseCanvas).SL_FIELD(ammoText).SL_FIELD(ammoText2).SL_FIELD(healthText).SL_FIELD(levelSelected);
    d.op("pauseClicked", &MainGameUIManager::pauseClicked)
        .op("resumeClicked", &MainGameUIManager::resumeClicked)
        .op("replayClicked", &MainGameUIManager::replayClicked)
        .op("mainMenuClicked", &MainGameUIManager::mainMenuClicked);
}

void MainGameUIManager::awake() {
    if (!instance) instance = this;
}

void MainGameUIManager::start() {
    if (auto* m = managerOn<MusicManager>(engine(), "MusicManager")) m->pauseMusic();
    levelSelected = store().getInt("levelSelected");
}

void MainGameUIManager::update() {
    Input* in = Input::of(engine());
    // The back key is ignored while the pause screen is open, so it neither pauses twice nor
    // requests another interstitial.
    if (in && in->backDown() && !(pauseCanvas && pauseCanvas->activeInHierarchy())) pauseClicked();
}

void MainGameUIManager::pauseClicked() {
    engine().time().timeScale = 0;
    if (pauseCanvas) pauseCanvas->setActive(true);
    if (auto* m = managerOn<MusicManager>(engine(), "MusicManager")) {
        // The song is changed between pausing and resuming, so the pause screen starts with song 0
        // and not with the one chosen before.
        m->pauseMusic();
        m->currentSong = 0;
        m->resumeMusic();
    }
    clickSound(engine());
    if (auto* ads = managerOn<AdsInappManager>(engine(), "AdsInAppManager")) ads->ShowInterstitial();
}

void MainGameUIManager::onFocus(bool focused) {
    MusicManager* music = managerOn<MusicManager>(engine(), "MusicManager");
    if (!focused) {
        // Written right away, since the app may not get another chance once it is in the
        // background.
        store().flush();
        // Already paused: time is frozen and the canvas is up, so just the music has to stop.
        if (pauseCanvas && pauseCanvas->activeInHierarchy()) {
            if (music) music->pauseMusic();
            return;
        }
        // Pauses without going through pauseClicked(), so leaving the app plays no click, requests
        // no interstitial and keeps the music silent.
        engine().time().timeScale = 0;
        if (pauseCanvas) pauseCanvas->setActive(true);
        if (music) music->pauseMusic();
        return;
    }
    // Back in front: the pause screen waits for the player, with its music as when paused.
    if (pauseCanvas && pauseCanvas->activeInHierarchy() && music) {
        music->currentSong = 0;
        music->resumeMusic();
    }
}

void MainGameUIManager::resumeClicked() {
    if (pauseCanvas) pauseCanvas->setActive(false);
    // Undoes the freeze set by pauseClicked() or onFocus(); without it the world would stay still
    // behind the closed canvas.
    engine().time().timeScale = 1;
    if (auto* m = managerOn<MusicManager>(engine(), "MusicManager")) m->pauseMusic();
    clickSound(engine());
}

void MainGameUIManager::replayClicked() {
    // The time scale belongs to the engine and not to the scene, so it is reset before the mission
    // is loaded again.
    engine().time().timeScale = 1;
    engine().loadScene(kMissionBuildIndex);
    clickSound(engine());
}

void MainGameUIManager::mainMenuClicked() {
    engine().time().timeScale = 1;
    Initiate::Fade("MainMenu", Color(0, 0, 0, 1), 2.0f);
    // start() and resumeClicked() leave the music paused, so it is switched on again for the menu.
    if (auto* m = managerOn<MusicManager>(engine(), "MusicManager")) m->resumeMusic();
    clickSound(engine());
    if (auto* ads = managerOn<AdsInappManager>(engine(), "AdsInAppManager")) {
        ads->ShowBanner();
        ads->ShowInterstitial();
    }
}

}  // namespace sl
