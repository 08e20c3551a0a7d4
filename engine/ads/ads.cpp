/*
 * Keeps a run's two ad networks as one engine service, beside small helpers for names, banner
 * sizes, the key check and the mode. installAds turns the current mode and the config file into a
 * simulated pair and passes it to installAdNetworks, which shuts down whatever was installed,
 * hooks the new system into the loop and registers the service. The mode has to be set before
 * installAds, which reads it once at its start.
 */
#include "engine/ads/ads.h"

#include "engine/ads/simulated_network.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace sl::ads {

namespace {
std::atomic<AdsMode> g_mode{AdsMode::Simulated};
}

const char* toString(BannerPosition p) {
    switch (p) {
        case BannerPosition::Top: return "Top";
        case BannerPosition::Bottom: return "Bottom";
        case BannerPosition::TopLeft: return "TopLeft";
        case BannerPosition::TopRight: return "TopRight";
        case BannerPosition::BottomLeft: return "BottomLeft";
        case BannerPosition::BottomRight: return "BottomRight";
        case BannerPosition::Center: return "Center";
    }
    return "Top";
}

const char* toString(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    }
    return "LandscapeLeft";
}

ScreenOrientation orientationFor(float width, float height) {
    // A square screen counts as landscape.
    return width >= height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

BannerSize standardBannerSize() { return {320, 50, false}; }

BannerSize adaptiveBannerSize(ScreenOrientation o, int screenWidth) {
    // Anchored adaptive banners grow with the width, within the heights phones use.
    bool landscape = o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
    int w = std::max(1, screenWidth);
    // Portrait width 400 gives 400 / 7 = 57; landscape width 300 gives 21, raised to 32; landscape
    // width 1400 gives 100, cut to 90.
    int h = std::clamp(w / (landscape ? 14 : 7), 32, landscape ? 90 : 120);
    return {w, h, true};
}

bool isValidSdkKey(const std::string& key) {
    // The unsigned char parameter matters: isalnum is undefined for the negative values a plain
    // char can hold.
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

bool setAdsMode(std::string_view mode) {
    if (mode == "sim") g_mode = AdsMode::Simulated;
    else if (mode == "none") g_mode = AdsMode::NoFill;
    else return false;
    return true;
}

AdsMode adsMode() { return g_mode; }

void installAds(Engine& engine, bool headless, const std::string& configPath) {
    SimConfig config;
    if (adsMode() == AdsMode::NoFill) {
        config = noFillConfig();
        log::info("ads: networks that never fill (--ads none)");
    } else {
        std::string path = configPath.empty() ? assetsDir() + "/config/ads.json" : configPath;
        std::string error;
        if (!loadSimConfig(path, config, error)) {
            log::errorf("ads: {}; running with networks that never fill", error);
            config = noFillConfig();
        } else {
            log::info("ads: simulated networks");
        }
    }
    auto sim = makeSimulatedAds(engine, std::move(config), headless);
    AdNetworks n;
    // Both pointers share ownership of the whole simulation while pointing at a member of it, so
    // holding either one keeps the pair, its timers and its config alive.
    n.primary = std::shared_ptr<ObjectAdNetwork>(sim, &sim->primary);
    n.second = std::shared_ptr<UnitAdNetwork>(sim, &sim->second);
    n.system = sim;
    installAdNetworks(engine, std::move(n));
}

void installAdNetworks(Engine& engine, AdNetworks networks) {
    shutdownAds(engine);
    auto held = std::make_shared<AdNetworks>(std::move(networks));
    // The loop gets a plain pointer; the service registered below is what keeps the system alive.
    if (held->system) engine.addSystem(held->system.get());
    engine.setService<AdNetworks>(held);
}

AdNetworks* adNetworks(Engine& engine) { return engine.service<AdNetworks>(); }

void shutdownAds(Engine& engine) {
    if (AdNetworks* n = engine.service<AdNetworks>()) {
        // Unhook before dropping the service: the service may hold the last reference, and the
        // loop would be left with a dangling pointer.
        if (n->system) engine.removeSystem(n->system.get());
        engine.removeService<AdNetworks>();
    }
}

}  // namespace sl::ads
