/*
 * Loads the scene one index after the active one, from a timed routine or on the LoadNextScene
 * operation.
 */
#include "game/frontend/SplashManager.h"

#include "engine/core/engine.h"

namespace sl {

void SplashManager::describe(Describe<SplashManager>& d) {
    d.SL_FIELD(advanceAfter);
    d.op("LoadNextScene", &SplashManager::LoadNextScene);
}

void SplashManager::start() {
    if (advanceAfter > 0) startRoutine(advance());
}

Routine SplashManager::advance() {
    co_await wait(advanceAfter);
    LoadNextScene();
}

// The index is read at the call: from scene 0 it asks for scene 1.
void SplashManager::LoadNextScene() { engine().loadScene(engine().activeScene().buildIndex() + 1); }

}  // namespace sl
