/*
 * Connects the main menu to the services around it: start() resets the music choice and brings up
 * the promotion icons and the banner, update() watches the back key, and the button handlers pass
 * a press on to the ad manager or to a scene fade. The music, promotion, dialog and ad objects are
 * looked up at each use and skipped when absent, so the scene may lack them.
 */
#include "game/frontend/MainMenuUIManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/PopUpManager.h"
#include "game/mission/LevelCompleted.h"
#include "game/monetization/AdsInappManager.h"
#include "game/monetization/CrossPromo.h"
#include "game/monetization/CrossPromotion.h"

namespace sl {

void MainMenuUIManager::describe(Describe<MainMenuUIManager>& d) {
    d.SL_FIELD(mainMenu).SL_FIELD(audio);
    d.op("PlayPressed", &MainMenuUIManager::PlayPressed)
        .op("LoadSceneWithAd", &MainMenuUIManager::LoadSceneWithAd)
        .op("MoreGamesPressed", &MainMenuUIManager::MoreGamesPressed)
        .op("RateUsPressed", &MainMenuUIManager::RateUsPressed)
        .op("PrivacyPolicyPressed", &MainMenuUIManager::PrivacyPolicyPressed)
        .op("ArmoryPressed", &MainMenuUIManager::ArmoryPressed);
}

void MainMenuUIManager::start() {
    if (Object* o = engine().find("MusicManager"))
        if (auto* m = o->getComponent<MusicManager>()) {
            // MusicManager's update() looks at currentSong only while its source is not playing,
            // so setting it here does not cut off a running song; index 0 applies from the next
            // start.
            m->currentSong = 0;
            m->resumeMusic();
        }
    if (Object* o = engine().find("CrossPromotion"))
        if (auto* cp = o->getComponent<CrossPromotion>()) cp->showCPIcon();
    CrossPromo::ShowCrossPromotionIcon();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->ShowBanner();
}

void MainMenuUIManager::update() {
    if (!mainMenu || !mainMenu->activeInHierarchy()) return;
    Input* in = Input::of(engine());
    if (!in || !in->menuBackDown()) return;
    // The dialog is in front of the menu: the back key is the dialog's, not the menu's.
    if (PopUpManager* p = PopUpManager::instance.get(); p && p->isOpen()) return;
    // Once the dialog is up, a further back press returns at the check above, so it does not
    // request a second interstitial.
    if (PopUpManager* p = PopUpManager::instance.get()) p->displayApplicationQuitPopup();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->ShowInterstitial();
}

void MainMenuUIManager::PlayPressed() {
    LevelCompleted::clickSound();
    startRoutine(LoadSceneWithAd());
}

// No ad is requested here despite the name: it only leaves half a second after the click sound of
// PlayPressed() before the fade begins.
Routine MainMenuUIManager::LoadSceneWithAd() {
    co_await wait(0.5);
    LevelCompleted::fadeTo("SelectLevel");
}

void MainMenuUIManager::MoreGamesPressed() {
    LevelCompleted::clickSound();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->MoreGames();
}

void MainMenuUIManager::RateUsPressed() {
    LevelCompleted::clickSound();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->RateUs();
}

void MainMenuUIManager::PrivacyPolicyPressed() {
    LevelCompleted::clickSound();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->PrivacyPolicy();
}

void MainMenuUIManager::ArmoryPressed() {
    LevelCompleted::clickSound();
    LevelCompleted::fadeTo("Armory");
}

}  // namespace sl
