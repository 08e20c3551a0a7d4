// The game's one advertising manager: talks to both ad networks, keeps three interstitial slots,
// the banner, rewarded videos and the app-open ad loaded, falls back and retries, and opens the
// publisher's pages. Lives on "AdsInAppManager" from the first scene on.
#pragma once

#include "engine/ads/ad_network.h"
#include "engine/core/component.h"
#include "engine/routine/routine.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace sl {

// Publisher accounts whose privacy and more-games pages the manager opens.
enum class Stores { Ravelkin = 0, Tormaline, Quensho, Vardeluxe, Oblinth, Marrowick, Pestrago, Selvaran };

class AdsInappManager final : public Component {
    SL_COMPONENT(AdsInappManager)
public:
    static Ref<AdsInappManager> instance;

    // Unit ids: empty in the scene means "take the build's setting" (assets/config/ad_units.json).
    std::string admobBannerID;
    std::string admobRewardedID;
    std::string admobAppOpenAdID;
    std::string admobInterstitialID1, admobInterstitialID2, admobInterstitialID3;
    std::string ApplovinInterstitialID;
    std::string ApplovinRewardedID;
    Stores selectStore = Stores::Ravelkin;
    bool usingRewardedAd = false;
    bool usingBannerAd = true;
    bool isUsingAdaptiveBanner = true;
    ads::BannerPosition selectAdmobAdPosition = ads::BannerPosition::Top;
    int admobBannerRefreshMultiplier = 0;
    ads::ScreenOrientation appOpenAdOrientation = ads::ScreenOrientation::LandscapeLeft;
    bool isShowingAd = false;
    bool isBannerShowing = false;
    std::unique_ptr<ads::Banner> bannerView;
    std::unique_ptr<ads::Ad> interstitial, interstitial2, interstitial3;
    std::unique_ptr<ads::Ad> appOpenAd;
    std::unique_ptr<ads::Ad> rewardedAd;
    bool showAppOpenAd = true;
    int applovinInterstitialRetryAttemp = 0;
    int applovinRewardedRetryAttemp = 0;

    AdsInappManager();
    ~AdsInappManager() override;
    static void describe(Describe<AdsInappManager>& d);

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onFocus(bool focused) override;  // regaining focus = back from the background

    // --- for the screens ---
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    bool IsRewardedAvailable();
    // Shows a rewarded video if one is ready. `done`, when given, is called once, between frames:
    // true when the network reported the reward earned for this show; false when the video was
    // closed without it, failed to show, nothing was ready, or the manager went away first.
    void ShowRewardedAd(std::function<void(bool rewarded)> done = {});
    void PrivacyPolicy();
    void MoreGames();
    void RateUs();
    bool isAdmobRewardedAdAvailable() const;
    bool IsAdAvailableAppOpen1() const { return appOpenAd != nullptr; }

    // --- the links of an account (empty when the account or its setting is missing) ---
    static std::string privacyAddress(Stores s);
    static std::string moreGamesAddress(Stores s);

    // --- network plumbing, public for scene bindings and tests ---
    void InitializeGoogleAds();
    void InitializedMAX();
    void OnMobileAdsInitialized(const std::vector<ads::AdapterStatus>& adapters);
    void RequestAdmobInterstitial();
    void RequestAdmobInterstitial2();
    void RequestAdmobInterstitial3();
    void HandleOnAdClosed();
    void HandleOnAdClosed2();
    void HandleOnAdClosed3();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void RequestAdmobBanner();
    void AdmobBannerLoaded();
    void AdmobBannerFailedToLoad(const std::string& error);
    void RequestAdmobRewardedAd();
    void RequestAppOpenAd1();
    void ShowAdIfAvailable();
    Routine PermitAppOpenAdShow();

private:
    using Step = void (AdsInappManager::*)();
    using RewardDone = std::function<void(bool rewarded)>;
    enum class RewardSource { Nothing, Primary, Second };
    // One rewarded show whose caller waits to hear how it ended. The answer goes out a frame
    // after the end, so a caller may show the next video straight from its completion.
    struct PendingReward {
        int id = 0;
        RewardSource source = RewardSource::Nothing;
        bool earned = false;
        bool ended = false;
        bool failed = false;  // never got on screen
        RewardDone done;
    };
    void showRewardedFromScene() { ShowRewardedAd(); }
    void awaitReward(RewardSource source, RewardDone done);
    void rewardEarned(RewardSource source);
    void rewardEnded(RewardSource source, bool failed);
    Routine reportReward(int id);
    void requestSlot(int k);
    void closeSlot(int k);
    void callAfter(double seconds, Step step);
    Routine delayed(double seconds, Step step);
    void fillUnitsFromSettings();
    ads::ObjectAdNetwork* primary() const;
    ads::UnitAdNetwork* second() const;

    bool primaryOn_ = false;
    bool secondOn_ = false;
    std::deque<PendingReward> pendingRewards_;
    int nextRewardId_ = 1;
};

}  // namespace sl
