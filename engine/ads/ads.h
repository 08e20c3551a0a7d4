// The ad networks of a run, as an engine service: the simulated network for desktop play, networks
// that never fill (--ads none: tests, demos, the autopilot), or whatever a test installs.
//
//   setAdsMode("none");            // before installAds, from the command line
//   installAds(engine, headless);  // once per run, after installContent
//   AdNetworks* n = adNetworks(engine);
#pragma once

#include "engine/ads/ad_network.h"

#include <memory>
#include <string>
#include <string_view>

namespace sl {
class Engine;
class System;
}  // namespace sl

namespace sl::ads {

struct AdNetworks {
    std::shared_ptr<ObjectAdNetwork> primary;
    std::shared_ptr<UnitAdNetwork> second;
    std::shared_ptr<System> system;  // hooked into the loop while installed (may be null)
};

enum class AdsMode { Simulated, NoFill };
// "sim" or "none"; false (and the mode unchanged) for anything else.
bool setAdsMode(std::string_view mode);
AdsMode adsMode();

// Installs the networks of the current mode. The simulated network reads its fill rates, delays
// and failures from `configPath` (default: config/ads.json under the assets folder); a missing or
// bad file is logged and the run goes on with networks that never fill.
void installAds(Engine& engine, bool headless, const std::string& configPath = {});
// Installs given networks (tests); `system`, when set, is added to the loop.
void installAdNetworks(Engine& engine, AdNetworks networks);
// The installed networks, or null.
AdNetworks* adNetworks(Engine& engine);
void shutdownAds(Engine& engine);

}  // namespace sl::ads
