// The simulated ad networks of desktop play: loads take a while and fill or fail as
// assets/config/ads.json says, a shown ad is a full-screen placeholder with a countdown and a
// close button the player has to press (headless runs close it when the countdown ends), and a
// banner is a strip at its position. Every delay is a timer on real time checked at the start of
// a frame, so nothing here ever holds up a frame.
#pragma once

#include "engine/ads/ad_network.h"
#include "engine/ads/event_queue.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/draw2d.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sl::ads {

struct SimFormat {
    double loadSeconds = 1.0;
    double fillRate = 1.0;  // chance that a load fills, 0..1
    int failFirst = 0;      // the first loads of this format that fail whatever the fill rate
};

struct SimConfig {
    double primaryInitSeconds = 0.5;
    double secondInitSeconds = 0.8;
    std::vector<AdapterStatus> adapters{{"simulated", true, "ready"}};
    SimFormat interstitial, banner, rewarded, appOpen;  // primary network
    SimFormat secondInterstitial, secondRewarded;
    double showSeconds = 5;           // countdown of an interstitial or app-open ad
    double rewardedShowSeconds = 10;  // countdown of a rewarded video; the reward comes at its end
    uint64_t seed = 1;
};

// Reads the simulation settings; false with `error` naming the file and member.
bool loadSimConfig(const std::string& path, SimConfig& out, std::string& error);
// Networks that initialise but never fill: every load fails after a short delay.
SimConfig noFillConfig();

class SimulatedAds;

class SimPrimary final : public ObjectAdNetwork {
public:
    explicit SimPrimary(SimulatedAds& owner) : owner_(owner) {}
    void initialize(InitDone done) override;
    std::unique_ptr<Ad> createInterstitial(const std::string& unitId) override;
    std::unique_ptr<Ad> createRewarded(const std::string& unitId) override;
    std::unique_ptr<Banner> createBanner(const std::string& unitId, BannerSize size, BannerPosition position) override;
    void loadAppOpen(const std::string& unitId, ScreenOrientation orientation, AppOpenDone done) override;

private:
    SimulatedAds& owner_;
};

class SimSecond final : public UnitAdNetwork {
public:
    explicit SimSecond(SimulatedAds& owner) : owner_(owner) {}
    void onInitialized(std::function<void()> handler) override { initHandler_ = std::move(handler); }
    void setSdkKey(const std::string& key) override { key_ = key; }
    void initialize() override;
    void setInterstitialEvents(UnitEvents events) override { events_[0] = std::move(events); }
    void setRewardedEvents(UnitEvents events) override { events_[1] = std::move(events); }
    void loadInterstitial(const std::string& unit) override { load(0, unit); }
    bool isInterstitialReady(const std::string& unit) const override { return ready_[0] == unit && !unit.empty(); }
    void showInterstitial(const std::string& unit) override { show(0, unit); }
    void loadRewarded(const std::string& unit) override { load(1, unit); }
    bool isRewardedReady(const std::string& unit) const override { return ready_[1] == unit && !unit.empty(); }
    void showRewarded(const std::string& unit) override { show(1, unit); }

private:
    void load(int f, const std::string& unit);
    void show(int f, const std::string& unit);

    SimulatedAds& owner_;
    std::function<void()> initHandler_;
    std::string key_;
    bool initialized_ = false;
    UnitEvents events_[2];
    std::string ready_[2];          // the unit holding a loaded ad, per format (one at a time)
    uint64_t loading_[2] = {0, 0};  // ticket of the load in flight
    std::string loadingUnit_[2];    // and the unit it is for
    uint64_t tickets_ = 0;
};

class SimBanner;

class SimulatedAds final : public System, public std::enable_shared_from_this<SimulatedAds> {
public:
    SimulatedAds(Engine& engine, SimConfig config, bool headless);
    ~SimulatedAds() override;

    SimPrimary primary{*this};
    SimSecond second{*this};

    // --- what is on screen ---
    bool adOnScreen() const { return showing_.has_value(); }
    const std::string& shownLabel() const;
    // Seconds left before the close button appears; 0 once it has.
    double countdownLeft() const;
    // The player pressed the close button; ignored while the countdown runs.
    bool pressClose();
    // Draws the shown ad and the visible banners into `list` (a screen of `screen` pixels);
    // `closeButton` gets where the close button is (w = 0 while it is not shown).
    void draw(DrawList2D& list, Vec2 screen, Rect* closeButton = nullptr) const;
    int visibleBanners() const;

    // --- System ---
    int priority() const override { return -50; }
    void beginFrame(Engine& engine) override;

    // --- used by the simulated ads ---
    double now() const;
    // Runs `fn` at real time now + seconds, unless `token` has died by then.
    void after(double seconds, std::function<void()> fn, std::weak_ptr<void> token = {}, bool tied = false);
    // Decides a load of `format` (0 interstitial, 1 banner, 2 rewarded, 3 app-open, 4 second
    // interstitial, 5 second rewarded): true = fills.
    bool decide(int format);
    const SimFormat& format(int f) const;
    const SimConfig& config() const { return config_; }
    // Puts a full-screen ad on screen; false when another one is showing.
    bool present(std::string label, double seconds, bool rewarded, std::function<void(bool watched)> close);
    void addBanner(SimBanner* b) {
        banners_.push_back(b);
        ensurePlaceholder();
    }
    void removeBanner(SimBanner* b) { std::erase(banners_, b); }
    bool headless() const { return headless_; }

private:
    struct Timer {
        double at;
        uint64_t seq;
        std::function<void()> fn;
        std::weak_ptr<void> token;
        bool tied;
    };
    struct Showing {
        std::string label;
        double started, seconds;
        bool rewarded;
        std::function<void(bool)> close;
    };
    void ensurePlaceholder();
    void finishShowing();

    Engine& engine_;
    SimConfig config_;
    bool headless_;
    std::vector<Timer> timers_;
    std::vector<Timer> due_;  // the timers firing this frame (kept for its storage)
    uint64_t seq_ = 0;
    std::mt19937_64 rng_;
    int loads_[6] = {0, 0, 0, 0, 0, 0};
    std::optional<Showing> showing_;
    std::vector<SimBanner*> banners_;
    ObjectRef placeholder_;
};

// The networks of a desktop run as an engine service (see ads.h for choosing them).
std::shared_ptr<SimulatedAds> makeSimulatedAds(Engine& engine, SimConfig config, bool headless);

}  // namespace sl::ads
