#include "game/mission/LevelCompleted.h"

#include "engine/ads/ad_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/frontend/Initiate.h"
#include "game/frontend/PopUpManager.h"
#include "game/monetization/AdsInappManager.h"

#include <memory>

namespace sl {

namespace {

// The persistent managers are found by the names of their scene objects.
Object* named(const char* name) {
    Object* o = Engine::current().find(name);
    if (!o) log::once(std::string("result.missing.") + name, log::Level::Error,
                      std::string("result screen: no scene object '") + name + "'; its call is skipped");
    return o;
}

}  // namespace

void LevelCompleted::describe(Describe<LevelCompleted>& d) {
    d.field("levelCleared", &LevelCompleted::levelCleared)
        .field("levelComplete", &LevelCompleted::levelComplete)
        .field("CoinsIndicator", &LevelCompleted::CoinsIndicator)
        .field("rewardBtn", &LevelCompleted::rewardBtn)
        .field("PopUpStars", &LevelCompleted::PopUpStars)
        .field("Buttons", &LevelCompleted::Buttons);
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
    if (PopUpManager* p = PopUpManager::instance.get()) {
        p->setTexts("", "Success!");
        p->DisplayPopUp();
    } else if (Object* o = named("PopupCanvas")) {
        if (auto* m = o->getComponent<PopUpManager>()) {
            m->setTexts("", "Success!");
            m->DisplayPopUp();
        }
    }
    const int reward = store().getInt("RewardForThisLevel");
    addCoins(reward);
    // The indicator shows twice what was banked, as the screen always has.
    if (indicator) indicator->setText("Reward For This Level " + std::to_string(reward * 2));
}

void LevelCompleted::offerBonusVideo(Component& screen, void (*grant)(Component&)) {
    AdsInappManager* ads = adManager();
    if (!ads || !ads->IsRewardedAvailable()) {
        if (PopUpManager* p = PopUpManager::instance.get()) {
            p->setTexts("Sorry", "No video is available right now. Please try again later.");
            p->DisplayPopUp();
        }
        log::info("bonus: no rewarded video available");
        return;
    }
    screen.startRoutine(watchThenGrant(screen, grant));
}

// The ad manager reports no end of a video. On the primary network the shown ad's own events
// tell (reward earned, then closed); on the second network the reward re-opens the manager's
// app-open gate 3 s later. A video that never ends, or is skipped, grants nothing. (The gate can
// also re-open for an interstitial closed less than 3 s before the tap; that rare case grants a
// skipped second-network video.)
Routine LevelCompleted::watchThenGrant(Component& screen, void (*grant)(Component&)) {
    Ref<AdsInappManager> ads(adManager());
    if (!ads) co_return;
    struct Outcome {
        bool earned = false, closed = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool primary = ads->isAdmobRewardedAdAvailable();
    if (primary) {
        ads::AdEvents& ev = ads->rewardedAd->events;
        ev.earnedReward = [outcome, inner = ev.earnedReward](const ads::Reward& r) {
            outcome->earned = true;
            if (inner) inner(r);
        };
        // The manager replaces the ad inside its own close handler: nothing here runs after it.
        ev.closed = [outcome, inner = ev.closed] {
            outcome->closed = true;
            if (inner) inner();
        };
    }
    ads->ShowRewardedAd();
    Engine& e = screen.engine();
    const double began = e.time().realTime, beganGame = e.time().time;
    constexpr double kLongestVideo = 180.0;
    constexpr double kGate = 3.0;
    for (;;) {
        co_await nextFrame();  // frames run on while an ad covers the game
        if (!ads) co_return;
        if (primary && outcome->closed) {
            if (outcome->earned) break;
            log::info("bonus: the video was closed before its end; nothing granted");
            co_return;
        }
        if (!primary && ads->showAppOpenAd && e.time().time - beganGame >= kGate) break;
        if (e.time().realTime - began > kLongestVideo) {
            log::info("bonus: the video never finished; nothing granted");
            co_return;
        }
    }
    grant(screen);
}

// --------------------------------------------------------------------------- the screen

void LevelCompleted::start() {
    startRoutine(PopStarsFunction());
    startRoutine(PopBtns());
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
    // Past the last mission the campaign starts over.
    store().setInt("levelSelected", levelCleared == 32 ? 1 : levelCleared);
    store().flush();
    fadeTo("Loading");
    clickSound();
}

void LevelCompleted::RewardButtonClicked() { clickSound(); }

void LevelCompleted::userCompletedChartboostVideo() { grantBonus(CoinsIndicator); }

void LevelCompleted::addToCoins(int va) { addCoins(va); }

void LevelCompleted::bonusVideoClicked() {
    offerBonusVideo(*this, [](Component& c) { static_cast<LevelCompleted&>(c).userCompletedChartboostVideo(); });
}

}  // namespace sl
