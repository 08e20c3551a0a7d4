// The start-up components and the services they need.
#pragma once

#include <string>

namespace sl {

class Engine;

// AdsInappManager, Fader, Loading, LoadingPercentage, SplashManager, DemoScript, SoundManager,
// MusicManager, AnnouncementSound.
void registerStartupComponents();

// Installs the ad networks of `adsMode` ("sim": the simulated networks of config/ads.json;
// "none": networks that never fill) and makes headless runs only log the addresses they would
// open. False for an unknown mode. Call once, after installContent and before the first scene.
bool installStartupServices(Engine& engine, const std::string& adsMode, bool headless);

}  // namespace sl
