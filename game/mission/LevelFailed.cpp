/*
 * Runs the failure screen almost entirely on the static helpers of LevelCompleted, so both result
 * screens share their timing, sounds, coin handling and bonus flow. start() reveals the buttons
 * and asks for ads, but unlike the success screen it unlocks nothing. A change to one of those
 * helpers affects this screen too.
 */
#include "game/mission/LevelFailed.h"

#include "engine/core/engine.h"
#include "game/mission/LevelCompleted.h"
#include "game/monetization/AdsInappManager.h"

namespace sl {

void LevelFailed::describe(Describe<LevelFailed>& d) {
    d.SL_FIELD(levelFail).SL_FIELD(CoinsIndicator).SL_FIELD(rewardBtn).SL_FIELD(Buttons);
    d.op("PopBtns", &LevelFailed::PopBtns)
        .op("mainMenuClicked", &LevelFailed::mainMenuClicked)
        .op("moreAppsClicked", &LevelFailed::moreAppsClicked)
        .op("replayClicked", &LevelFailed::replayClicked)
        .op("userCompletedChartboostVideo", &LevelFailed::userCompletedChartboostVideo)
        .op("addToCoins", &LevelFailed::addToCoins)
        .op("bonusVideoClicked", &LevelFailed::bonusVideoClicked)
        .op("RewardButtonClicked", &LevelFailed::RewardButtonClicked);
}

void LevelFailed::start() {
    startRoutine(PopBtns());
    if (AdsInappManager* ads = LevelCompleted::adManager()) {
        ads->ShowInterstitial();
        ads->ShowBanner();
    }
}

// The buttons follow the shared timing: the first after 0.8 s, then one every 0.3 s.
Routine LevelFailed::PopBtns() { return LevelCompleted::popIn(*this, Buttons); }

void LevelFailed::mainMenuClicked() {
    LevelCompleted::clickSound();
    LevelCompleted::fadeTo("MainMenu");
}

void LevelFailed::moreAppsClicked() {
    LevelCompleted::clickSound();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->MoreGames();
}

// Straight back into the mission, without the loading screen and its interstitial.
void LevelFailed::replayClicked() {
    LevelCompleted::clickSound();
    LevelCompleted::fadeTo("MainGame");
}

// Pays for the kills made before the mission was lost, since the reward is stored at each kill and
// not at the win.
void LevelFailed::userCompletedChartboostVideo() { LevelCompleted::grantBonus(CoinsIndicator); }

void LevelFailed::addToCoins(int va) { LevelCompleted::addCoins(va); }

void LevelFailed::bonusVideoClicked() {
    // The lambda casts back to LevelFailed, which holds because *this is the screen handed over
    // with it.
    LevelCompleted::offerBonusVideo(*this,
                                    [](Component& c) { static_cast<LevelFailed&>(c).userCompletedChartboostVideo(); });
}

void LevelFailed::RewardButtonClicked() { LevelCompleted::clickSound(); }

}  // namespace sl
