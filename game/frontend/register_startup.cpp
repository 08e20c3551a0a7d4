// Registers the start-up components (the ad manager, fades, loading, splash, the audio managers)
// and installs the services they need for a run.
#include "game/frontend/register_startup.h"
#include "engine/ads/ads.h"
#include "engine/core/describe.h"
#include "engine/core/log.h"
#include "engine/net/open_address.h"

#include "game/frontend/AnnouncementSound.h"
#include "game/frontend/DemoScript.h"
#include "game/frontend/Fader.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/Loading.h"
#include "game/frontend/LoadingPercentage.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/SplashManager.h"
#include "game/monetization/AdsInappManager.h"

#include <string>

namespace sl {

void registerStartupComponents() {
    auto& r = ClassRegistry::get();
    r.add<AdsInappManager>();
    r.add<Fader>();
    r.add<Loading>();
    r.add<LoadingPercentage>();
    r.add<SplashManager>();
    r.add<DemoScript>();
    r.add<SoundManager>();
    r.add<MusicManager>();
    r.add<AnnouncementSound>();
}

// The ad networks of the run ("sim" or "none") and how addresses are opened.
bool installStartupServices(Engine& engine, const std::string& adsMode, bool headless) {
    if (!ads::setAdsMode(adsMode)) {
        log::errorf("ads mode '{}' is unknown (sim or none)", adsMode);
        return false;
    }
    ads::installAds(engine, headless);
    installSettings(engine);
    setOpenAddressHeadless(headless);
    return true;
}

}  // namespace sl
