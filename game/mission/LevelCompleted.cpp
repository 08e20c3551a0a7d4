/*
 * Runs the success screen and supplies static helpers that the failure screen calls as well.
 * start() reveals the stars and buttons, unlocks the following level in the store and asks for
 * ads. The buttons then play a click and fade to another scene, with nextMissionClicked() first
 * storing which level comes next. The bonus path goes from bonusVideoClicked() through
 * offerBonusVideo() to a callback, which calls grantBonus() once the video counts as watched.
 * Scene objects are looked up by name at each use, and a missing one skips its call.
 */
#include "game/mission/LevelCompleted.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/frontend/Initiate.h"
#include "game/frontend/PopUpManager.h"
#include "game/monetization/AdsInappManager.h"

#include <algorithm>

namespace sl {

namespace {

// The persistent managers are found by the names of their scene objects.
Object* named(const char* name) {
    Object* o = Engine::current().find(name);
    // Logged once per name, because buttons can repeat the same failed lookup many times.
    if (!o)
        log::once(std::string("result.missing.") + name, log::Level::Error,
                  std::string("result screen: no scene object '") + name + "'; its call is skipped");
    return o;
}

}  // namespace

void LevelCompleted::describe(Describe<LevelCompleted>& d) {
    d.SL_FIELD(levelCleared)
        .SL_FIELD(levelComplete)
        .SL_FIELD(CoinsIndicator)
        .SL_FIELD(rewardBtn)
        .SL_FIELD(PopUpStars)
        .SL_FIELD(Buttons);
    d.op("PopBtns", &LevelCompleted::PopBtns)
        .op("PopStarsFunction", &LevelCompleted::PopStarsFunction)
        .op("mainMenuClicked", &LevelCompleted::mainMenuClicked)
        .op("replayClicked", &LevelCompleted::replayClicked)
        .op("moreAppsClicked", &LevelCompleted::moreAppsClicked)
        .op("nextMissionClicked", &LevelCompleted::nextMissionClicked)
        .op("RewardButtonClicked", &LevelCompleted::RewardButtonClicked)
        .op("userCompletedChartboostVideo", &LevelCompleted::userCompletedChartboostVideo)
        .op("addToCoins", &LevelCompleted::addToCoins)
        .op("bonusVideoClicked", &LevelCompleted::bonusVideoClicked);
}

// --------------------------------------------------------------------------- shared helpers

AdsInappManager* LevelCompleted::adManager() {
    Object* o = named("AdsInAppManager");
    return o ? o->getComponent<AdsInappManager>() : nullptr;
}

void LevelCompleted::clickSound() {
    if (Object* o = named("SoundManager")) o->send("playSound");
}

void LevelCompleted::fadeTo(const std::string& scene) { Initiate::Fade(scene, Color{0, 0, 0, 1}, 2.0f); }

int LevelCompleted::levelCount() {
    // The clamp turns a negative count into 0, which nextMissionClicked() treats as unknown.
    return std::max(0, sceneChildCount("MainGame", "Levels", LevelCompleted::kTestAreaTag));
}

// The list is taken by value so that the routine owns its copy across the waits. The first object
// appears after 0.8 s, the second after 1.1 s; an empty reference still uses up its 0.3 s.
Routine LevelCompleted::popIn(Component&, std::vector<ObjectRef> objects) {
    co_await wait(0.5);
    for (ObjectRef& o : objects) {
        co_await wait(0.3);
        if (o) o->setActive(true);
    }
}

void LevelCompleted::addCoins(int va) {
    store().setInt("coins", store().getInt("coins") + va);
    store().flush();
}

void LevelCompleted::grantBonus(Ref<Text>& indicator) {
    // The registered popup is preferred; the lookup by scene name is the fallback. Coins are
    // banked below even if neither exists.
    if (PopUpManager* p = PopUpManager::instance.get()) {
        p->setTexts("", "Success!");
        p->DisplayPopUp();
    } else if (Object* o = named("PopupCanvas")) {
        if (auto* m = o->getComponent<PopUpManager>()) {
            m->setTexts("", "Success!");
            m->DisplayPopUp();
        }
    }
    // Five kills at 3 coins each leave 15 here, so 15 goes to the coins.
    const int reward = store().getInt("RewardForThisLevel");
    addCoins(reward);
    // The indicator shows twice what was banked, as the screen always has.
    if (indicator) indicator->setText("Reward For This Level " + std::to_string(reward * 2));
}

void LevelCompleted::offerBonusVideo(Component& screen, void (*grant)(Component&)) {
    AdsInappManager* ads = adManager();
    // Checked before the request, so a player without a ready video gets an explanation and no
    // callback is left pending.
    if (!ads || !ads->IsRewardedAvailable()) {
        if (PopUpManager* p = PopUpManager::instance.get()) {
            p->setTexts("Sorry", "No video is available right now. Please try again later.");
            p->DisplayPopUp();
        }
        log::info("bonus: no rewarded video available");
        return;
    }
    // The player may leave the screen while the video plays; then there is nothing to grant on.
    Ref<Component> self(&screen);
    ads->ShowRewardedAd([self, grant](bool rewarded) {
        if (!rewarded) {
            log::info("bonus: the video was not watched to the end; nothing granted");
            return;
        }
        // The grant runs on the same component that was passed in as the screen, which is what
        // makes the callers' downcast valid.
        if (self) grant(*self);
    });
}

// --------------------------------------------------------------------------- the screen

void LevelCompleted::start() {
    // Both routines run side by side with the same delays, so the first star and the first button
    // appear together.
    startRoutine(PopStarsFunction());
    startRoutine(PopBtns());
    // Despite its name this holds the level after the one just played: finishing level 4 gives 5
    // and clears "Level5Locked". nextMissionClicked() relies on that meaning.
    levelCleared = store().getInt("levelSelected") + 1;
    log::info(std::to_string(levelCleared));
    store().setInt("Level" + std::to_string(levelCleared) + "Locked", 0);
    store().flush();
    log::info("level unlock");
    if (AdsInappManager* ads = adManager()) {
        ads->ShowInterstitial();
        ads->ShowBanner();
    }
}

Routine LevelCompleted::PopBtns() { return popIn(*this, Buttons); }
Routine LevelCompleted::PopStarsFunction() { return popIn(*this, PopUpStars); }

void LevelCompleted::mainMenuClicked() {
    clickSound();
    fadeTo("MainMenu");
    if (AdsInappManager* ads = adManager()) ads->ShowInterstitial();
}

void LevelCompleted::replayClicked() {
    engine().time().timeScale = 1;
    clickSound();
    fadeTo("Loading");
}

void LevelCompleted::moreAppsClicked() {
    clickSound();
    if (AdsInappManager* ads = adManager()) ads->MoreGames();
}

void LevelCompleted::nextMissionClicked() {
    // After the last mission there is no next one: playing level 1 again without a word, or a
    // level the mission scene does not hold, would look like a fault. Say so and go to the menu.
    const int levels = levelCount();
    // With 10 levels, finishing the tenth makes levelCleared 11 and ends the campaign. A count of
    // 0 means unknown and skips this branch.
    if (levels > 0 && levelCleared > levels) {
        clickSound();
        if (PopUpManager* p = PopUpManager::instance.get()) {
            p->setTexts("Campaign complete", "Every mission is cleared. Well done, soldier!");
            p->DisplayPopUp();
        }
        log::info("campaign complete");
        fadeTo("MainMenu");
        return;
    }
    // Past the last mission the campaign starts over.
    store().setInt("levelSelected", levelCleared == 32 ? 1 : levelCleared);
    // The selection is stored before the fade because the mission reads "levelSelected" when it
    // starts.
    store().flush();
    fadeTo("Loading");
    clickSound();
}

void LevelCompleted::RewardButtonClicked() { clickSound(); }

void LevelCompleted::userCompletedChartboostVideo() { grantBonus(CoinsIndicator); }

void LevelCompleted::addToCoins(int va) { addCoins(va); }

void LevelCompleted::bonusVideoClicked() {
    // A lambda without captures converts to the plain function pointer that offerBonusVideo()
    // takes.
    offerBonusVideo(*this, [](Component& c) { static_cast<LevelCompleted&>(c).userCompletedChartboostVideo(); });
}

}  // namespace sl
