// [startup][e2e] The real start-up scenes, headless on the simulated ad networks: the splash
// creates the persistent managers and hands over to the main menu with the ads loading.
#include "engine/ads/ad_settings.h"
#include "engine/ads/ads.h"
#include "engine/ads/simulated_network.h"
#include "engine/anim/clip_player.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/AnnouncementSound.h"
#include "game/frontend/Loading.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/register_startup.h"
#include "game/mission/GlobalGameObject.h"
#include "game/monetization/AdsInappManager.h"
#include "game/register_game.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// Boots the shipped scenes with the real component registry, content and start-up services, then
// lets them run and looks at what is left: the active scene, the manager instances, the log and
// the store. Each test installs the services with an ads mode first and only then switches to its
// opening scene. The store and the ads mode live outside the engine, so the fixture puts both back
// afterwards.
class StartupRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineComponents();
        registerGameComponents();
        // The global store points at this fixture's member, so TearDown has to clear it before the
        // member is destroyed.
        setStore(&store_);
        ads::resetAdSettings();
        ASSERT_TRUE(installContent(engine, SL_ASSETS_DIR));
    }
    void TearDown() override {
        setStore(nullptr);
        // The tests pick their own mode, "none" among them; later tests expect to start from the
        // simulated one.
        ads::setAdsMode("sim");
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.frame(1.0 / 60.0);
    }
    Store store_;
    Engine engine;
};

TEST_F(StartupRunTest, SplashHandsOverToTheMenuWithTheManagersAliveAndAdsLoaded) {
    // Capturing begins before the services are installed, so lines logged during installation are
    // caught too.
    log::Capture cap;
    ASSERT_TRUE(installStartupServices(engine, "sim", true));
    ASSERT_TRUE(engine.switchSceneNow("Splash")) << engine.lastSceneError();
    run(8);
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
    // Looked up after the splash scene has been replaced, so finding them shows that they survived
    // the change.
    for (const char* name :
         {"GlobalGameObject", "AdsInAppManager", "SoundManager", "MusicManager", "AnnouncementSound"})
        EXPECT_NE(engine.find(name), nullptr) << name;
    EXPECT_TRUE(AdsInappManager::instance);
    EXPECT_TRUE(SoundManager::instance);
    EXPECT_TRUE(MusicManager::instance);
    EXPECT_TRUE(AnnouncementSound::instance);
    EXPECT_TRUE(cap.contains("ads: primary network initialised"));
    EXPECT_TRUE(cap.contains("ads: second network initialised"));
    EXPECT_TRUE(cap.contains("ads: banner loaded"));
    // Which interstitial fills is left open: the four counts are added up and one load from any of
    // them is enough.
    EXPECT_TRUE(cap.count("interstitial 1 loaded") + cap.count("interstitial 2 loaded") +
                    cap.count("interstitial 3 loaded") + cap.count("second network interstitial loaded") >
                0);
    // The test never writes this key, so the value comes from the start-up run itself.
    EXPECT_EQ(store_.getInt("settingsDone8"), 2000);
}

TEST_F(StartupRunTest, WithAdsOffNothingFillsAndTheGameStillRuns) {
    log::Capture cap;
    ASSERT_TRUE(installStartupServices(engine, "none", true));
    ASSERT_TRUE(engine.switchSceneNow("Splash"));
    run(8);
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
    // Turning ads off still initialises the networks; they just never fill a request.
    EXPECT_TRUE(cap.contains("ads: primary network initialised"));
    EXPECT_FALSE(cap.contains("loaded ("));
    EXPECT_FALSE(cap.contains("interstitial 1 loaded"));
    AdsInappManager::instance->ShowInterstitial();  // nothing to show: asks again, shows nothing
    // The simulator stands behind the ad system in this mode as well, so it can be asked directly
    // whether anything is on screen.
    auto* sim = dynamic_cast<ads::SimulatedAds*>(ads::adNetworks(engine)->system.get());
    ASSERT_NE(sim, nullptr);
    EXPECT_FALSE(sim->adOnScreen());
}

TEST_F(StartupRunTest, TheLoadingScreenShowsItsPanelFillsItsBarAndStartsTheMission) {
    ASSERT_TRUE(installStartupServices(engine, "none", true));
    ASSERT_TRUE(engine.switchSceneNow("Loading")) << engine.lastSceneError();
    engine.frame(1.0 / 60.0);
    Object* panel = engine.find("LoadingCanvas/LoadingPanel");
    ASSERT_NE(panel, nullptr);
    Text* percent = engine.find("LoadingCanvas/LoadingPanel/Percentage")->getComponent<Text>();
    run(1.0);
    // stoi stops at the percent sign, so "45%" reads as 45. About one second into a two second
    // wait the bar must be strictly between empty and full.
    int shown = std::stoi(percent->text());
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100);
    auto* loading = engine.find("Loading")->getComponent<Loading>();
    EXPECT_FALSE(loading->missionLoad());
    // The mission replaces this screen as soon as it is read, which may be within a few frames
    // of the load starting: watch the screen through handles that empty when it goes.
    ObjectRef screen = &loading->object(), counter = &percent->object();
    bool started = false;
    std::string last;
    // 66 frames on top of the 61 already run make about 2.1 s, just past the moment the mission
    // load starts.
    for (int i = 0; i < static_cast<int>(1.1 * 60) && screen; ++i) {
        engine.frame(1.0 / 60.0);
        // The frame just run may have destroyed the screen, so the handle is tested again before
        // it is used.
        if (!screen) break;
        // Latched, because once the screen has gone there is no component left to ask.
        started = started || screen->getComponent<Loading>()->missionLoad();
        // Keeps the latest text seen while the counter existed, for the checks after the loop.
        if (counter) last = counter->getComponent<Text>()->text();
    }
    EXPECT_TRUE(started || engine.activeScene().name() == "MainGame") << "the mission load starts 2 s in";
    if (screen) {
        EXPECT_EQ(last, "100%");
    } else {
        // The mission came before the counter's next frame: it had shown all but the last step.
        EXPECT_EQ(engine.activeScene().name(), "MainGame");
        EXPECT_GE(std::stoi(last), 99) << last;
    }
}

// An unknown mode makes the installation return false; it does not fall back to another mode.
TEST_F(StartupRunTest, AnUnknownAdsModeIsRefused) { EXPECT_FALSE(installStartupServices(engine, "real", true)); }

}  // namespace
}  // namespace sl
