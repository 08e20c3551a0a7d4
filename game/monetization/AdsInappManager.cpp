/*
 * Runs two ad networks behind one component and opens the publisher's pages. start() fills in
 * missing unit ids and initialises both networks, whose callbacks then trigger the first loads.
 * The primary network hands out ad objects that are owned here; the second is addressed by unit id
 * and reports through event tables. primaryOn_ and secondOn_ gate the requests, showAppOpenAd
 * holds the app-open ad back around other ads, and pendingRewards_ ties network events to the
 * callers waiting for an answer.
 */
#include "game/monetization/AdsInappManager.h"

#include "engine/ads/ad_settings.h"
#include "engine/ads/ads.h"
#include "engine/content/load_context.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/net/open_address.h"
#include "engine/render/renderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace sl {

// ---------------------------------------------------------------- scene fields of enum type

namespace {

// The order must match enum Stores: readEnum turns an index into the value, and the link functions
// turn the value back into an index. "Quensho" is index 2 in both. The names also serve as keys
// into the accounts of the ad settings.
constexpr std::array<const char*, 8> kStoreNames = {"Ravelkin", "Tormaline", "Quensho",  "Vardeluxe",
                                                    "Oblinth",  "Marrowick", "Pestrago", "Selvaran"};
// The index found here becomes the ads::BannerPosition value, so the order has to follow that
// enum.
constexpr std::array<const char*, 7> kPositionNames = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                       "BottomLeft", "BottomRight", "Center"};

// An enum field is written as its member name or its number.
template <class E, size_t N>
bool readEnum(const nlohmann::json& j, void* m, const std::array<const char*, N>& names, bool anyNumber,
              std::string& e) {
    // m must point at an E, since the cast cannot check it. Names match exactly, case included. On
    // failure m stays untouched and e receives the message.
    if (j.is_string()) {
        auto s = j.get<std::string>();
        for (size_t i = 0; i < N; ++i)
            if (s == names[i]) {
                *static_cast<E*>(m) = static_cast<E>(i);
                return true;
            }
    } else if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The range is tested on the wide integer, before the cast. With the seven positions, 6
        // passes while 7 and -1 fall through to the error; with anyNumber set, 12 is stored as it
        // is and whoever uses the value has to check it.
        if (anyNumber || (v >= 0 && v < static_cast<long long>(N))) {
            *static_cast<E*>(m) = static_cast<E>(static_cast<int>(v));
            return true;
        }
    }
    e = "expected one of";
    // The first name gets a space and the others a comma, giving "expected one of Top, Bottom, ...
    // Center (or its number)".
    for (size_t i = 0; i < N; ++i) e += std::string(i ? ", " : " ") + names[i];
    e += " (or its number)";
    return false;
}

}  // namespace

template <>
const FieldCodec& CodecFor<Stores>::get() {
    // Any number is accepted: an account outside the list simply has no pages.
    static const FieldCodec c{"publisher account", [](const nlohmann::json& j, void* m, LoadContext&, std::string& e) {
                                  return readEnum<Stores>(j, m, kStoreNames, true, e);
                              }};
    return c;
}

template <>
const FieldCodec& CodecFor<ads::BannerPosition>::get() {
    static const FieldCodec c{"banner position", [](const nlohmann::json& j, void* m, LoadContext&, std::string& e) {
                                  // Numbers outside the list are refused here, unlike for
                                  // accounts, because RequestAdmobBanner passes the position to
                                  // the network without a range check.
                                  return readEnum<ads::BannerPosition>(j, m, kPositionNames, false, e);
                              }};
    return c;
}

// ---------------------------------------------------------------- the manager

Ref<AdsInappManager> AdsInappManager::instance;

AdsInappManager::AdsInappManager() = default;
AdsInappManager::~AdsInappManager() = default;

void AdsInappManager::describe(Describe<AdsInappManager>& d) {
    d.SL_FIELD(admobBannerID);
    d.SL_FIELD(admobRewardedID);
    d.SL_FIELD(admobAppOpenAdID);
    d.SL_FIELD(admobInterstitialID1);
    d.SL_FIELD(admobInterstitialID2);
    d.SL_FIELD(admobInterstitialID3);
    d.SL_FIELD(ApplovinInterstitialID);
    d.SL_FIELD(ApplovinRewardedID);
    d.SL_FIELD(selectStore);
    d.SL_FIELD(usingRewardedAd);
    d.SL_FIELD(usingBannerAd);
    d.SL_FIELD(isUsingAdaptiveBanner);
    d.SL_FIELD(selectAdmobAdPosition);
    d.op("ShowBanner", &AdsInappManager::ShowBanner);
    d.op("HideBanner", &AdsInappManager::HideBanner);
    d.op("ShowInterstitial", &AdsInappManager::ShowInterstitial);
    d.op("IsRewardedAvailable", &AdsInappManager::IsRewardedAvailable);
    // Bound to the wrapper without parameters: a default argument is not part of a member
    // function's type, so ShowRewardedAd itself would still demand a completion.
    d.op("ShowRewardedAd", &AdsInappManager::showRewardedFromScene);
    d.op("PrivacyPolicy", &AdsInappManager::PrivacyPolicy);
    d.op("MoreGames", &AdsInappManager::MoreGames);
    d.op("RateUs", &AdsInappManager::RateUs);
}

// Looked up afresh on each call, and null when no networks are installed, so a caller has to be
// ready for null.
ads::ObjectAdNetwork* AdsInappManager::primary() const {
    ads::AdNetworks* n = ads::adNetworks(engine());
    return n ? n->primary.get() : nullptr;
}

ads::UnitAdNetwork* AdsInappManager::second() const {
    ads::AdNetworks* n = ads::adNetworks(engine());
    return n ? n->second.get() : nullptr;
}

void AdsInappManager::awake() { claimSingleInstance(this, instance); }

void AdsInappManager::onDestroy() {
    releaseSingleInstance(this, instance);
    // Nobody is left to report the end of a video: answer every waiting caller now.
    auto waiting = std::move(pendingRewards_);
    // A moved-from deque is valid but not sure to be empty, hence the clear. The callers are
    // answered from the local list, so a completion that asks for another video cannot disturb the
    // loop. A reward already reported is still passed on as true.
    pendingRewards_.clear();
    for (PendingReward& p : waiting) p.done(p.earned);
}

void AdsInappManager::fillUnitsFromSettings() {
    const ads::AdUnits& u = ads::adSettings().units;
    auto fill = [](std::string& field, const std::string& setting) {
        if (field.empty()) field = setting;
    };
    fill(admobBannerID, u.banner);
    fill(admobRewardedID, u.rewarded);
    fill(admobAppOpenAdID, u.appOpen);
    fill(admobInterstitialID1, u.interstitial[0]);
    fill(admobInterstitialID2, u.interstitial[1]);
    fill(admobInterstitialID3, u.interstitial[2]);
    fill(ApplovinInterstitialID, u.secondInterstitial);
    fill(ApplovinRewardedID, u.secondRewarded);
}

void AdsInappManager::start() {
    // Has to come before the two initialisers, which refuse to start their network when an id they
    // need is empty.
    fillUnitsFromSettings();
    // Settled before the networks start, because the adaptive banner size and the app-open request
    // both read the orientation. Without a renderer the field keeps the value it had.
    if (Renderer* r = Renderer::of(engine())) {
        Vec2 s = r->screenSize();
        appOpenAdOrientation = ads::orientationFor(s.x, s.y);
    }
    log::info(std::string("ORIENTATION: ") + ads::toString(appOpenAdOrientation));
    // Set before any banner is requested, or AdmobBannerLoaded would hide the first one as soon as
    // it arrived.
    if (usingBannerAd) isBannerShowing = true;
    InitializeGoogleAds();
    InitializedMAX();
}

void AdsInappManager::InitializeGoogleAds() {
    if (!primary()) {
        log::error("ads: no ad networks installed; the primary network stays off");
        return;
    }
    const std::pair<const char*, const std::string*> units[] = {{"admobBannerID", &admobBannerID},
                                                                {"admobRewardedID", &admobRewardedID},
                                                                {"admobAppOpenAdID", &admobAppOpenAdID},
                                                                {"admobInterstitialID1", &admobInterstitialID1},
                                                                {"admobInterstitialID2", &admobInterstitialID2},
                                                                {"admobInterstitialID3", &admobInterstitialID3}};
    // All six ids are required, even those of ads that are switched off: the first empty one is
    // named in the log and leaves the whole network off.
    for (auto& [name, value] : units)
        if (value->empty()) {
            log::errorf("ads: no unit id for {} (config/ad_units.json, primary); the primary network stays off", name);
            return;
        }
    // Means that the ids are complete, not that the network has finished initialising. secondOn_
    // differs: it turns true only in the network's own callback.
    primaryOn_ = true;
    log::info("ads: primary network initialising");
    Ref<AdsInappManager> self(this);
    // The answer comes later, when the manager may be gone, so the callback holds a Ref and tests
    // it instead of relying on a bare this.
    primary()->initialize([self](const std::vector<ads::AdapterStatus>& adapters) {
        if (self) self->OnMobileAdsInitialized(adapters);
    });
}

void AdsInappManager::OnMobileAdsInitialized(const std::vector<ads::AdapterStatus>& adapters) {
    size_t ready = std::count_if(adapters.begin(), adapters.end(), [](auto& a) { return a.ready; });
    log::infof("ads: primary network initialised ({} of {} adapters ready)", ready, adapters.size());
    // One round of requests per ready adapter, as the network reports them.
    for (const auto& a : adapters) {
        // If no adapter is ready, nothing is requested here. ShowInterstitial and
        // IsRewardedAvailable can still start a load afterwards, as primaryOn_ is already true.
        if (!a.ready) continue;
        RequestAdmobInterstitial();
        if (usingBannerAd) callAfter(1.0, &AdsInappManager::RequestAdmobBanner);
        callAfter(2.0, &AdsInappManager::RequestAppOpenAd1);
    }
}

void AdsInappManager::InitializedMAX() {
    ads::UnitAdNetwork* net = second();
    if (!net) {
        log::error("ads: no ad networks installed; the second network stays off");
        return;
    }
    const std::string& key = ads::adSettings().units.sdkKey;
    if (!ads::isValidSdkKey(key)) {
        log::error("ads: no valid key for the second network (config/ad_units.json, second.sdkKey); it stays off");
        return;
    }
    // Both ids are needed even when usingRewardedAd is false.
    if (ApplovinInterstitialID.empty() || ApplovinRewardedID.empty()) {
        log::error("ads: no unit ids for the second network (config/ad_units.json, second); it stays off");
        return;
    }
    Ref<AdsInappManager> self(this);
    // Registered before initialize(), so that a network which finishes at once still finds its
    // handler.
    net->onInitialized([self] {
        if (!self) return;
        log::info("ads: second network initialised");
        // Must be set before the two calls below: they end in LoadInterstitial and LoadRewardedAd,
        // which do nothing while the flag is false.
        self->secondOn_ = true;
        self->InitializeInterstitialAds();
        if (self->usingRewardedAd) self->InitializeRewardedAds();
    });
    net->setSdkKey(key);
    net->initialize();
    log::info("ads: second network initialising");
}

// ---------------------------------------------------------------- interstitials

void AdsInappManager::RequestAdmobInterstitial() { requestSlot(1); }
void AdsInappManager::RequestAdmobInterstitial2() { requestSlot(2); }
void AdsInappManager::RequestAdmobInterstitial3() { requestSlot(3); }
void AdsInappManager::HandleOnAdClosed() { closeSlot(1); }
void AdsInappManager::HandleOnAdClosed2() { closeSlot(2); }
void AdsInappManager::HandleOnAdClosed3() { closeSlot(3); }

// The slots form a fallback chain. A failed load in slot 1 requests slot 2, a failure there
// requests slot 3, and a failure in slot 3 ends the chain until slot 1 is requested again.
void AdsInappManager::requestSlot(int k) {
    std::unique_ptr<ads::Ad>& slot = k == 1 ? interstitial : k == 2 ? interstitial2 : interstitial3;
    // Only a loaded ad is kept; one that is still loading, or has failed, is replaced below.
    if (slot && slot->isLoaded()) return;
    if (!primaryOn_ || !primary()) return;
    const std::string& unit = k == 1 ? admobInterstitialID1 : k == 2 ? admobInterstitialID2 : admobInterstitialID3;
    slot = primary()->createInterstitial(unit);  // the old ad, if any, is destroyed here
    slot->events.loaded = [k] { log::infof("ads: interstitial {} loaded", k); };
    slot->events.failedToLoad = [this, k](const std::string& error) {
        log::infof("ads: interstitial {} failed to load: {}", k, error);
        if (k == 1)
            RequestAdmobInterstitial2();
        else if (k == 2)
            RequestAdmobInterstitial3();
    };
    slot->events.closed = [this, k] { closeSlot(k); };
    // Loading starts last, once the handlers are in place, so that an immediate result is not
    // missed.
    slot->load();
}

// Whichever slot was closed, the next request starts again at slot 1. After slot 3 closes, slots 2
// and 3 are tried only if slot 1 fails to load; if slot 1 still holds a loaded ad, the request
// returns at once.
void AdsInappManager::closeSlot(int k) {
    std::unique_ptr<ads::Ad>& slot = k == 1 ? interstitial : k == 2 ? interstitial2 : interstitial3;
    slot.reset();
    RequestAdmobInterstitial();
    startRoutine(PermitAppOpenAdShow());
}

// Tries slot 1, slot 2, the second network and then slot 3, and shows the first that is ready.
// With nothing ready it only requests slot 1 for a later call, and the caller is not told.
void AdsInappManager::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
    } else if (interstitial2 && interstitial2->isLoaded()) {
        interstitial2->show();
    } else if (secondOn_ && second() && second()->isInterstitialReady(ApplovinInterstitialID)) {
        second()->showInterstitial(ApplovinInterstitialID);
    } else if (interstitial3 && interstitial3->isLoaded()) {
        interstitial3->show();
    } else {
        RequestAdmobInterstitial();
        return;
    }
    // Reached only after a show was started: a focus change caused by this ad must not bring up an
    // app-open ad as well. The early return above leaves the flag as it was.
    showAppOpenAd = false;
}

void AdsInappManager::InitializeInterstitialAds() {
    ads::UnitEvents ev;
    Ref<AdsInappManager> self(this);
    ev.loaded = [self](const std::string&) {
        if (!self) return;
        log::info("ads: second network interstitial loaded");
        self->applovinInterstitialRetryAttemp = 0;
    };
    ev.loadFailed = [self](const std::string&, const std::string& error) {
        if (!self) return;
        // The counter is raised before use, so the waits run 2, 4, 8, 16, 32 and 64 seconds and
        // stay at 64 from the sixth failure on. A successful load sets it back to 0.
        int n = ++self->applovinInterstitialRetryAttemp;
        double delay = std::pow(2.0, std::min(6, n));
        log::infof("ads: second network interstitial failed to load ({}); retry in {} s", error, delay);
        self->callAfter(delay, &AdsInappManager::LoadInterstitial);
    };
    ev.displayed = [self](const std::string&) {
        if (self) self->startRoutine(self->PermitAppOpenAdShow());
    };
    ev.displayFailed = [self](const std::string&, const std::string&) {
        if (self) self->LoadInterstitial();
    };
    // The next ad is loaded once this one is gone. Together with displayFailed, this keeps the
    // second network supplied after a show.
    ev.hidden = [self](const std::string&) {
        if (self) self->LoadInterstitial();
    };
    ev.clicked = [](const std::string&) {};
    // The events are handed over before the first load, so its result reaches them.
    second()->setInterstitialEvents(std::move(ev));
    LoadInterstitial();
}

void AdsInappManager::LoadInterstitial() {
    if (secondOn_ && second()) second()->loadInterstitial(ApplovinInterstitialID);
}

// ---------------------------------------------------------------- rewarded

void AdsInappManager::InitializeRewardedAds() {
    ads::UnitEvents ev;
    Ref<AdsInappManager> self(this);
    ev.loaded = [self](const std::string&) {
        if (self) self->applovinRewardedRetryAttemp = 0;
    };
    ev.loadFailed = [self](const std::string&, const std::string& error) {
        if (!self) return;
        // The same doubling wait as for interstitials, capped at 64 seconds, but with its own
        // counter, so failures of one kind do not slow the other.
        int n = ++self->applovinRewardedRetryAttemp;
        double delay = std::pow(2.0, std::min(6, n));
        log::infof("ads: second network rewarded video failed to load ({}); retry in {} s", error, delay);
        self->callAfter(delay, &AdsInappManager::LoadRewardedAd);
    };
    ev.displayFailed = [self](const std::string&, const std::string& error) {
        if (!self) return;
        log::infof("ads: second network rewarded video failed to show: {}", error);
        // Passing true marks the show as failed, so its caller hears false. The end is recorded
        // before the next video is requested.
        self->rewardEnded(RewardSource::Second, true);
        self->LoadRewardedAd();
    };
    ev.hidden = [self](const std::string&) {
        if (!self) return;
        self->rewardEnded(RewardSource::Second, false);
        self->LoadRewardedAd();
    };
    ev.receivedReward = [self](const std::string&, const ads::Reward&) {
        if (!self) return;
        self->rewardEarned(RewardSource::Second);
        self->startRoutine(self->PermitAppOpenAdShow());
    };
    ev.displayed = [](const std::string&) {};
    ev.clicked = [](const std::string&) {};
    ev.revenuePaid = [](const std::string&) {};
    second()->setRewardedEvents(std::move(ev));
    LoadRewardedAd();
}

void AdsInappManager::LoadRewardedAd() {
    if (secondOn_ && second()) second()->loadRewarded(ApplovinRewardedID);
}

void AdsInappManager::RequestAdmobRewardedAd() {
    if (!primaryOn_ || !primary()) return;
    // Replacing an ad that is still on screen drops its close: its show ends here.
    if (rewardedAd) rewardEnded(RewardSource::Primary, false);
    // There is no test for a loaded ad as in requestSlot: IsRewardedAvailable and the closed
    // handler come here only when none is loaded.
    rewardedAd = primary()->createRewarded(admobRewardedID);
    // Callers that want to know grant the reward themselves, from ShowRewardedAd's completion.
    rewardedAd->events.earnedReward = [this](const ads::Reward&) { rewardEarned(RewardSource::Primary); };
    rewardedAd->events.closed = [this] {
        // The show is ended first and the pointer cleared before the new request. If rewardedAd
        // were still set, RequestAdmobRewardedAd would end a show a second time and could close
        // the entry of the next waiting caller.
        rewardEnded(RewardSource::Primary, false);
        rewardedAd.reset();
        RequestAdmobRewardedAd();
    };
    rewardedAd->events.failedToShow = [this](const std::string& error) {
        log::infof("ads: rewarded video failed to show: {}", error);
        rewardEnded(RewardSource::Primary, true);
    };
    rewardedAd->load();
}

bool AdsInappManager::isAdmobRewardedAdAvailable() const { return rewardedAd && rewardedAd->isLoaded(); }

// More than a query: without a loaded primary video it requests one, and this is where the first
// of them is asked for. The answer then depends on the second network, so it can be false now and
// true on a later call.
bool AdsInappManager::IsRewardedAvailable() {
    if (isAdmobRewardedAdAvailable()) return true;
    RequestAdmobRewardedAd();
    return secondOn_ && second() && second()->isRewardedReady(ApplovinRewardedID);
}

void AdsInappManager::ShowRewardedAd(RewardDone done) {
    if (isAdmobRewardedAdAvailable()) {
        // Queued before show(), so that an event fired from inside show() already finds its entry.
        awaitReward(RewardSource::Primary, std::move(done));
        rewardedAd->show();
    } else if (secondOn_ && second() && second()->isRewardedReady(ApplovinRewardedID)) {
        awaitReward(RewardSource::Second, std::move(done));
        second()->showRewarded(ApplovinRewardedID);
    } else {
        // Even with nothing to show, the completion goes through the queue. The caller then hears
        // false a frame later, as after a real show, and not from inside this call.
        awaitReward(RewardSource::Nothing, std::move(done));
        rewardEnded(RewardSource::Nothing, true);
        startRoutine(PermitAppOpenAdShow());
        return;
    }
    showAppOpenAd = false;
}

void AdsInappManager::awaitReward(RewardSource source, RewardDone done) {
    // A show without a completion leaves no entry, since there is nobody to answer.
    if (!done) return;
    pendingRewards_.push_back({nextRewardId_++, source, false, false, false, std::move(done)});
}

// Each network shows one rewarded video at a time, so its events belong to its oldest open show.
// A reward that arrives just after the close still counts: the answer has not gone out yet.
void AdsInappManager::rewardEarned(RewardSource source) {
    for (PendingReward& p : pendingRewards_)
        if (p.source == source && !p.failed) {
            p.earned = true;
            return;
        }
}

void AdsInappManager::rewardEnded(RewardSource source, bool failed) {
    // Skips entries that have already ended, which rewardEarned does not. If show 4 has ended and
    // waits for its frame while show 5 is open, the next end belongs to show 5.
    for (PendingReward& p : pendingRewards_)
        if (p.source == source && !p.ended) {
            p.ended = true;
            p.failed = failed;
            // A show that failed pays nothing, even if a reward was noted before.
            if (failed) p.earned = false;
            startRoutine(reportReward(p.id));
            return;
        }
}

Routine AdsInappManager::reportReward(int id) {
    co_await nextFrame();
    // Found again by id, because entries may have been added or removed during the wait and a kept
    // iterator would no longer hold. The entry is missing if onDestroy has already answered it.
    auto it = std::find_if(pendingRewards_.begin(), pendingRewards_.end(), [id](auto& p) { return p.id == id; });
    if (it == pendingRewards_.end()) co_return;
    RewardDone done = std::move(it->done);
    const bool earned = it->earned;
    // The completion and the result are taken out before the erase, and the erase comes before the
    // call. The completion may thus call ShowRewardedAd, which appends to this same deque.
    pendingRewards_.erase(it);
    log::infof("ads: rewarded video ended, {}", earned ? "reward earned" : "no reward");
    done(earned);
}

// ---------------------------------------------------------------- banner

void AdsInappManager::RequestAdmobBanner() {
    // The old banner goes first, even when the network is off and no new one follows.
    bannerView.reset();
    if (!primaryOn_ || !primary()) return;
    ads::BannerSize size = ads::standardBannerSize();
    if (isUsingAdaptiveBanner) {
        // The width of 1280 is used only when there is no renderer to ask.
        int width = 1280;
        if (Renderer* r = Renderer::of(engine())) width = static_cast<int>(r->screenSize().x);
        size = ads::adaptiveBannerSize(appOpenAdOrientation, width);
    }
    bannerView = primary()->createBanner(admobBannerID, size, selectAdmobAdPosition);
    bannerView->events.loaded = [this] { AdmobBannerLoaded(); };
    bannerView->events.failedToLoad = [this](const std::string& error) { AdmobBannerFailedToLoad(error); };
    bannerView->load();
}

void AdsInappManager::AdmobBannerLoaded() {
    log::infof("ads: banner loaded ({})", isBannerShowing ? "shown" : "hidden");
    // HideBanner may have been called while the banner was loading, so the wish kept in
    // isBannerShowing is applied once the banner is there.
    if (!isBannerShowing && bannerView) bannerView->hide();
}

void AdsInappManager::AdmobBannerFailedToLoad(const std::string& error) {
    bannerView.reset();
    // The multiplier starts at 0, so the first three failures wait 15, 30 and 45 seconds; the
    // fourth finds it at 3 and gives up. A successful load does not set it back, so the three
    // retries are shared by all banner requests.
    if (admobBannerRefreshMultiplier <= 2) {
        ++admobBannerRefreshMultiplier;
        double delay = 15.0 * admobBannerRefreshMultiplier;
        log::infof("ads: banner failed to load ({}); retry in {} s", error, delay);
        callAfter(delay, &AdsInappManager::RequestAdmobBanner);
    } else {
        log::infof("ads: banner failed to load ({}); no retries left", error);
    }
}

// Works before a banner exists too: the flag alone is kept, and AdmobBannerLoaded acts on it
// later. HideBanner follows the same rule.
void AdsInappManager::ShowBanner() {
    isBannerShowing = true;
    if (bannerView) bannerView->show();
}

void AdsInappManager::HideBanner() {
    isBannerShowing = false;
    if (bannerView) bannerView->hide();
}

// ---------------------------------------------------------------- app-open

void AdsInappManager::RequestAppOpenAd1() {
    if (!primaryOn_ || !primary()) return;
    Ref<AdsInappManager> self(this);
    // The network hands over the ad only once it has loaded, so a set appOpenAd means one is ready
    // to show. A failed load leaves the earlier pointer as it is.
    primary()->loadAppOpen(admobAppOpenAdID, appOpenAdOrientation,
                           [self](std::unique_ptr<ads::Ad> ad, const std::string& error) {
                               if (!self) return;
                               if (ad) {
                                   log::info("ads: app-open ad loaded");
                                   self->appOpenAd = std::move(ad);
                               } else {
                                   log::infof("ads: app-open ad failed to load: {}", error);
                               }
                           });
}

void AdsInappManager::onFocus(bool focused) {
    if (focused) ShowAdIfAvailable();
}

void AdsInappManager::ShowAdIfAvailable() {
    // Three conditions have to hold: no other ad has lately taken the permission away, no app-open
    // ad is on screen, and one is loaded.
    if (!showAppOpenAd || isShowingAd || !appOpenAd) return;
    appOpenAd->events.opened = [this] { isShowingAd = true; };
    appOpenAd->events.closed = [this] {
        appOpenAd.reset();
        isShowingAd = false;
        RequestAppOpenAd1();
        startRoutine(PermitAppOpenAdShow());
    };
    appOpenAd->events.failedToShow = [this](const std::string& error) {
        log::infof("ads: app-open ad failed to show: {}", error);
        appOpenAd.reset();
    };
    appOpenAd->events.paid = [] {};
    // Each show uses up the permission. The closed handler gives it back through
    // PermitAppOpenAdShow, after requesting the next ad.
    showAppOpenAd = false;
    appOpenAd->show();
}

Routine AdsInappManager::PermitAppOpenAdShow() {
    // The flag stays false for 3 more seconds, so a focus change that comes with the closing of an
    // ad passes without starting an app-open ad.
    co_await wait(3.0);
    showAppOpenAd = true;
}

void AdsInappManager::callAfter(double seconds, Step step) { startRoutine(delayed(seconds, step)); }

// Both parameters are taken by value, so the coroutine keeps its own copies through the wait;
// references could outlive what they point to.
Routine AdsInappManager::delayed(double seconds, Step step) {
    co_await wait(seconds);
    (this->*step)();
}

// ---------------------------------------------------------------- links

std::string AdsInappManager::privacyAddress(Stores s) {
    int i = static_cast<int>(s);
    // The field codec accepts any number, so an account such as 12 can get this far; it gives an
    // empty address instead of a read past the end of the list.
    if (i < 0 || i >= static_cast<int>(kStoreNames.size())) return {};
    // The Pestrago account shares Ravelkin's privacy page.
    const char* name = s == Stores::Pestrago ? kStoreNames[0] : kStoreNames[static_cast<size_t>(i)];
    const auto& accounts = ads::adSettings().accounts;
    auto it = accounts.find(name);
    return it == accounts.end() ? std::string() : it->second.privacy;
}

std::string AdsInappManager::moreGamesAddress(Stores s) {
    int i = static_cast<int>(s);
    if (i < 0 || i >= static_cast<int>(kStoreNames.size())) return {};
    const ads::AdSettings& set = ads::adSettings();
    // Each account is looked up under its own name here, Pestrago included, although its privacy
    // page comes from another entry.
    auto it = set.accounts.find(kStoreNames[static_cast<size_t>(i)]);
    if (it == set.accounts.end()) return {};
    const ads::PublisherAccount& a = it->second;
    // The case decides which settings an account needs: a developer id, a developer name, or an
    // App Store slug with an id. There is no default, so a compiler that checks enum switches can
    // point out a store added without a case.
    switch (s) {
        case Stores::Ravelkin:
        case Stores::Tormaline:
        case Stores::Marrowick:
            return ads::googlePlayDeveloperById(set.googlePlayPrefix, a.googlePlayDeveloperId);
        case Stores::Quensho:
        case Stores::Vardeluxe:
        case Stores::Oblinth:
            return ads::googlePlayDeveloperByName(set.googlePlayPrefix, a.googlePlayDeveloperName);
        case Stores::Pestrago:
        case Stores::Selvaran:
            return ads::appStoreDeveloper(set.appStorePrefix, a.appStoreDeveloperSlug, a.appStoreDeveloperId);
    }
    return {};
}

void AdsInappManager::PrivacyPolicy() { openAddress(privacyAddress(selectStore)); }

void AdsInappManager::MoreGames() { openAddress(moreGamesAddress(selectStore)); }

void AdsInappManager::RateUs() {
    // The address is built from the Google Play prefix and the package id, so on other platforms
    // the call does nothing.
    if (ads::currentPlatform() != ads::Platform::Android) return;
    const ads::AdSettings& set = ads::adSettings();
    openAddress(ads::googlePlayDetails(set.googlePlayPrefix, set.packageId));
}

}  // namespace sl
