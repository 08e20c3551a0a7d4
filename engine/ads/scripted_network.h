// Scripted fakes of both ad networks for tests: every call is recorded with the game time it
// was made at, loads succeed or fail as the test scripts them per unit, and events are delivered
// at the start of the next frame (or by deliver()), as the real networks do.
//
//   auto fake = ads::installScripted(engine);
//   fake->script("int-1", {false});             // the first load of unit int-1 fails
//   engine.frame(0.02);                          // events arrive
//   EXPECT_EQ(fake->countCalls("load interstitial int-2"), 1);
#pragma once

#include "engine/ads/ad_network.h"
#include "engine/ads/event_queue.h"
#include "engine/core/engine.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl::ads {

class ScriptedAds;

class ScriptedPrimary final : public ObjectAdNetwork {
public:
    explicit ScriptedPrimary(ScriptedAds& owner) : owner_(owner) {}
    void initialize(InitDone done) override;
    std::unique_ptr<Ad> createInterstitial(const std::string& unitId) override;
    std::unique_ptr<Ad> createRewarded(const std::string& unitId) override;
    std::unique_ptr<Banner> createBanner(const std::string& unitId, BannerSize size, BannerPosition position) override;
    void loadAppOpen(const std::string& unitId, ScreenOrientation orientation, AppOpenDone done) override;

private:
    friend class ScriptedAds;
    ScriptedAds& owner_;
    InitDone initDone_;
};

class ScriptedSecond final : public UnitAdNetwork {
public:
    explicit ScriptedSecond(ScriptedAds& owner) : owner_(owner) {}
    void onInitialized(std::function<void()> handler) override { initHandler_ = std::move(handler); }
    void setSdkKey(const std::string& key) override;
    void initialize() override;
    void setInterstitialEvents(UnitEvents events) override { interstitialEvents_ = std::move(events); }
    void setRewardedEvents(UnitEvents events) override { rewardedEvents_ = std::move(events); }
    void loadInterstitial(const std::string& unit) override { load("interstitial", unit, interstitialReady_); }
    bool isInterstitialReady(const std::string& unit) const override { return ready(interstitialReady_, unit); }
    void showInterstitial(const std::string& unit) override { show("interstitial", unit, interstitialReady_); }
    void loadRewarded(const std::string& unit) override { load("rewarded", unit, rewardedReady_); }
    bool isRewardedReady(const std::string& unit) const override { return ready(rewardedReady_, unit); }
    void showRewarded(const std::string& unit) override { show("rewarded", unit, rewardedReady_); }
    const std::string& sdkKey() const { return key_; }

private:
    friend class ScriptedAds;
    void load(const char* format, const std::string& unit, std::map<std::string, bool>& readyMap);
    void show(const char* format, const std::string& unit, std::map<std::string, bool>& readyMap);
    static bool ready(const std::map<std::string, bool>& m, const std::string& unit);
    const UnitEvents& eventsFor(std::string_view format) const;

    ScriptedAds& owner_;
    std::function<void()> initHandler_;
    std::string key_;
    UnitEvents interstitialEvents_, rewardedEvents_;
    std::map<std::string, bool> interstitialReady_, rewardedReady_;
};

class ScriptedAds final : public System, public std::enable_shared_from_this<ScriptedAds> {
public:
    explicit ScriptedAds(Engine& engine);
    ~ScriptedAds() override;

    ScriptedPrimary primary{*this};
    ScriptedSecond second{*this};

    // --- the script ---
    // The next loads of `unit` succeed (true) or fail (false), in order; after that `fillByDefault`.
    void script(const std::string& unit, std::vector<bool> outcomes);
    bool fillByDefault = true;
    // Adapters the primary network reports; the primary initialises on its own unless holdInit.
    std::vector<AdapterStatus> adapters{{"scripted", true, "ready"}};
    bool holdInit = false;
    void completeInit();  // reports a held initialisation

    // --- what is on screen ---
    bool adOnScreen() const { return static_cast<bool>(shown_); }
    // What is showing: "interstitial unit", "second rewarded unit", ... (empty when none).
    const std::string& shown() const { return shownLabel_; }
    // Closes what is showing; a rewarded ad reports its reward first (unless `watched` is false).
    void closeShown(bool watched = true);

    // --- what the game asked for ---
    struct Call {
        double at;  // game time
        std::string what;
    };
    const std::vector<Call>& calls() const { return calls_; }
    // Calls whose text starts with `prefix`.
    size_t countCalls(std::string_view prefix) const;
    std::vector<double> callTimes(std::string_view prefix) const;
    void clearCalls() { calls_.clear(); }
    // Live ad objects the game holds (created and not yet destroyed).
    int liveAds() const { return live_; }

    void deliver() { queue_.deliver(); }
    void beginFrame(Engine&) override { deliver(); }

    // --- used by the fakes ---
    void record(std::string what);
    bool nextOutcome(const std::string& unit);
    EventQueue& queue() { return queue_; }
    void setShown(std::string label, std::function<void(bool watched)> close);
    void adCreated() { ++live_; }
    void adDestroyed() { --live_; }

private:
    Engine& engine_;
    EventQueue queue_;
    std::map<std::string, std::deque<bool>> outcomes_;
    std::vector<Call> calls_;
    std::string shownLabel_;
    std::function<void(bool)> shown_;
    int live_ = 0;
};

// Installs fresh scripted fakes on `engine` as its ad networks (and a System) and returns them.
ScriptedAds* installScripted(Engine& engine);

}  // namespace sl::ads
