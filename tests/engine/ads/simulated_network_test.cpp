// [ads] The simulated networks: loads on real-time timers, scripted failures, the placeholder's
// countdown and close button, one ad on screen at a time, and events dropped with their ad.
#include "engine/ads/simulated_network.h"
#include "engine/ads/ads.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace sl::ads {
namespace {

// One simulated frame. The checks around a delay stop about two frames short of it and two past
// it, such as 0.9 s and 1.1 s around a 1 s load, so adding up 0.05 steps cannot tip a result.
constexpr double kDt = 0.05;

class SimulatedTest : public ::testing::Test {
protected:
    // The engine is handed a bare pointer while `sim` keeps the ownership, so the fixture has to
    // hold on to it for as long as the engine runs frames. The config arrives by value, which
    // leaves the test's own copy readable afterwards.
    SimulatedAds& install(SimConfig c = {}, bool headless = true) {
        sim = makeSimulatedAds(engine, std::move(c), headless);
        engine.addSystem(sim.get());
        return *sim;
    }
    // Members are destroyed in reverse order, so `sim` goes before `engine`. Removing the system
    // first keeps the engine from holding a pointer to a destroyed object. The check covers a test
    // that never called install().
    void TearDown() override {
        if (sim) engine.removeSystem(sim.get());
    }
    void run(double seconds) {
        // The quotient is rounded, not cut off: 0.9 / 0.05 may come out a hair under 18, and
        // truncation would then lose a whole frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    // An interstitial whose events are written into `log`.
    std::unique_ptr<Ad> watched(std::unique_ptr<Ad> ad) {
        // The callbacks capture the fixture, so the ad must not outlive it; the tests keep their
        // ads as locals. Entries do not say which ad wrote them, so two watched ads mix in one
        // list in the order of their events.
        ad->events.loaded = [this] { log.push_back("loaded"); };
        ad->events.failedToLoad = [this](const std::string& e) { log.push_back("failed: " + e); };
        ad->events.opened = [this] { log.push_back("opened"); };
        ad->events.closed = [this] { log.push_back("closed"); };
        ad->events.failedToShow = [this](const std::string& e) { log.push_back("not shown: " + e); };
        ad->events.earnedReward = [this](const Reward&) { log.push_back("reward"); };
        return ad;
    }
    Engine engine;
    std::shared_ptr<SimulatedAds> sim;
    std::vector<std::string> log;
};

TEST_F(SimulatedTest, LoadsFinishAfterTheirDelayOnRealTimeEvenWhenTheGameIsPaused) {
    SimConfig c;
    c.interstitial.loadSeconds = 1.0;
    install(c);
    // Game time stands still from here on, while run() still feeds real frame time. A load counted
    // in game time would never finish.
    engine.time().timeScale = 0;
    auto ad = watched(sim->primary.createInterstitial("u"));
    ad->load();
    run(0.9);
    EXPECT_TRUE(log.empty());
    run(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(SimulatedTest, FailFirstAndFillRateDecideEachLoad) {
    SimConfig c;
    // Two scripted failures stand in front of a fill rate of 1: loads one and two fail, and the
    // third is filled.
    c.interstitial = {0.1, 1.0, 2};
    // Here nothing is scripted to fail and the fill rate is 0, so the failure below comes from the
    // rate alone.
    c.rewarded = {0.1, 0.0, 0};
    install(c);
    auto a = watched(sim->primary.createInterstitial("u"));
    // The same ad object is loaded again after each failure, which shows that a failed load does
    // not use it up. Each pass runs 0.2 s, twice the load delay, so one load has ended before the
    // next begins.
    for (int i = 0; i < 3; ++i) {
        a->load();
        run(0.2);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"failed: no fill", "failed: no fill", "loaded"}));
    log.clear();
    auto r = watched(sim->primary.createRewarded("r"));
    r->load();
    run(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"failed: no fill"}));
}

TEST_F(SimulatedTest, HeadlessAdsCloseThemselvesWhenTheCountdownEnds) {
    SimConfig c;
    c.rewarded.loadSeconds = 0;
    c.rewardedShowSeconds = 2;
    install(c);
    auto ad = watched(sim->primary.createRewarded("r"));
    ad->load();
    run(0.1);
    ad->show();
    run(0.1);
    EXPECT_TRUE(sim->adOnScreen());
    // This brings the time since show() to 1.9 s of the 2 s countdown, so the ad must still be up.
    // The next 0.3 s pass the end, and the ad closes with nobody pressing anything.
    run(1.8);
    EXPECT_TRUE(sim->adOnScreen());
    run(0.3);
    EXPECT_FALSE(sim->adOnScreen());
    // The order matters as well as the entries: the reward is given before the ad reports that it
    // closed, so a game can already count it in its closed handler.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opened", "reward", "closed"}));
    EXPECT_FALSE(ad->isLoaded()) << "an ad is shown once";
}

TEST_F(SimulatedTest, InAWindowThePlayerMustPressCloseAfterTheCountdown) {
    SimConfig c;
    c.interstitial.loadSeconds = 0;
    c.showSeconds = 1;
    install(c, /*headless=*/false);
    auto ad = watched(sim->primary.createInterstitial("u"));
    ad->load();
    run(0.1);
    ad->show();
    // Half of the 1 s countdown. pressClose() has to refuse here by returning false and leave the
    // ad where it is.
    run(0.5);
    EXPECT_FALSE(sim->pressClose()) << "not during the countdown";
    // The ad has now been up for 5.5 s, far beyond its countdown. Outside headless mode the end of
    // the countdown only unlocks the button, and the time left stops at 0 instead of going
    // negative.
    run(5);
    EXPECT_TRUE(sim->adOnScreen()) << "waits for the player";
    EXPECT_EQ(sim->countdownLeft(), 0);
    DrawList2D list;
    Rect close;
    // draw() reports the button's rectangle through the pointer. A width above 0 is how the caller
    // learns that there is something to press.
    sim->draw(list, {1280, 720}, &close);
    EXPECT_GT(close.w, 0) << "the close button is drawn once it can be pressed";
    EXPECT_TRUE(sim->pressClose());
    // Two more frames pass before the log is read, so the test does not demand that the event
    // fires inside pressClose() itself.
    run(0.1);
    EXPECT_EQ(log.back(), "closed");
    // The placeholder is also an object in the engine under this name, and it can still be found
    // after its ad has closed.
    EXPECT_NE(engine.find("AdPlaceholder"), nullptr);
}

TEST_F(SimulatedTest, OnlyOneAdIsOnScreenAtATime) {
    SimConfig c;
    c.interstitial.loadSeconds = 0;
    install(c);
    auto a = watched(sim->primary.createInterstitial("a"));
    auto b = watched(sim->primary.createInterstitial("b"));
    a->load();
    b->load();
    run(0.1);
    a->show();
    // Both shows come with no frame in between, so the first must claim the screen at once, not at
    // the next update.
    b->show();
    run(0.1);
    // The refused ad is told through failedToShow. The log cannot tell the two ads apart, so the
    // label below settles that it is `a` that is showing.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "loaded", "opened", "not shown: another ad is on screen"}));
    EXPECT_EQ(sim->shownLabel(), "interstitial a");
}

TEST_F(SimulatedTest, ADestroyedAdHearsNothingMore) {
    install();
    auto ad = watched(sim->primary.createInterstitial("u"));
    ad->load();
    // The ad is destroyed while its load is still pending. The running load must not report to it
    // any more, and the frames that follow give a late event time to show up in the log.
    ad.reset();
    run(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(SimulatedTest, TheSecondNetworkNeedsAValidKeyAndOneAdPerFormat) {
    SimConfig c;
    c.secondInitSeconds = 0.1;
    c.secondInterstitial.loadSeconds = 0.1;
    install(c);
    int inits = 0;
    std::vector<std::string> events;
    // The callbacks given to this network capture locals of the test by reference, so no frame may
    // run after the body has ended.
    sim->second.onInitialized([&] { ++inits; });
    // These events belong to a whole format, not to one ad object, so every callback receives the
    // unit id to say which ad is meant.
    UnitEvents ev;
    ev.loaded = [&](const std::string& u) { events.push_back("loaded " + u); };
    ev.loadFailed = [&](const std::string& u, const std::string& e) { events.push_back("failed " + u + ": " + e); };
    ev.displayed = [&](const std::string& u) { events.push_back("displayed " + u); };
    ev.hidden = [&](const std::string& u) { events.push_back("hidden " + u); };
    sim->second.setInterstitialEvents(ev);
    sim->second.setSdkKey("short");
    // With a refused key the start never completes: 0.5 s is five times the configured delay and
    // the callback still has not run. The load made meanwhile fails with a reason instead of
    // waiting for a start that will not come.
    sim->second.initialize();
    sim->second.loadInterstitial("m");
    run(0.5);
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"failed m: not initialised"}));
    events.clear();
    // A key of 86 characters is accepted where the five of the first were not. The refused attempt
    // does not block a second initialize(), and the callback registered earlier still applies.
    sim->second.setSdkKey(std::string(86, 'K'));
    sim->second.initialize();
    run(0.2);
    EXPECT_EQ(inits, 1);
    sim->second.loadInterstitial("m");
    run(0.2);
    EXPECT_TRUE(sim->second.isInterstitialReady("m"));
    // Readiness is kept per unit id: filling "m" says nothing about "other".
    EXPECT_FALSE(sim->second.isInterstitialReady("other"));
    sim->second.showInterstitial("m");
    // Runs through the whole showing plus four frames, so the headless ad has closed itself and
    // `hidden` has fired.
    run(c.showSeconds + 0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded m", "displayed m", "hidden m"}));
    // Showing used up the loaded ad, so this unit has to be loaded again before another show.
    EXPECT_FALSE(sim->second.isInterstitialReady("m"));
}

TEST_F(SimulatedTest, BannersAreDrawnAtTheirPositionWhileVisible) {
    SimConfig c;
    c.banner.loadSeconds = 0;
    install(c);
    auto b = sim->primary.createBanner("b", standardBannerSize(), BannerPosition::Bottom);
    b->load();
    run(0.1);
    EXPECT_EQ(sim->visibleBanners(), 1);
    DrawList2D list;
    sim->draw(list, {1280, 720});
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_FALSE(list.items().empty());
    const Rect& r = list.items().front().rect;
    // On a 1280 by 720 screen a bottom banner ends at y = 720 and has its middle at x = 640.
    // Checking edge and middle keeps the test independent of the banner's size.
    EXPECT_FLOAT_EQ(r.y + r.h, 720);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 640);
    b->hide();
    // No frame has run since hide(), so the count must drop at once.
    EXPECT_EQ(sim->visibleBanners(), 0);
}

TEST_F(SimulatedTest, NoFillModeInitialisesButNeverFills) {
    install(noFillConfig());
    bool ready = false;
    // The first test guards `a[0]` against an empty list. `ready` becomes true only if an adapter
    // is reported and is ready, which shows that the mode without fill still initialises normally.
    sim->primary.initialize([&](const std::vector<AdapterStatus>& a) { ready = !a.empty() && a[0].ready; });
    auto ad = watched(sim->primary.createInterstitial("u"));
    ad->load();
    run(1);
    EXPECT_TRUE(ready);
    EXPECT_EQ(log, (std::vector<std::string>{"failed: no fill"}));
}

TEST(SimConfigTest, TheShippedFileLoads) {
    SimConfig c;
    std::string error;
    // Reads the config that ships with the game, so a bad edit to that file fails here with the
    // loader's own message.
    ASSERT_TRUE(loadSimConfig(std::string(SL_ASSETS_DIR) + "/config/ads.json", c, error)) << error;
    EXPECT_FALSE(c.adapters.empty());
    EXPECT_GT(c.showSeconds, 0);
}

TEST(SimConfigTest, BadValuesAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"primary": {"formats": {"banner": {"fillRate": 2}}}})", "config/ads.json: primary.banner: 'fillRate'"},
        {R"({"second": {"initSeconds": -1}})", "config/ads.json: second: 'initSeconds'"},
        {R"({"primary": {"adapters": [{"name": 3}]}})", "each adapter needs"},
        {R"({"showSeconds": "five"})", "'showSeconds'"},
        {R"([1, 2])", "expected an object"},
        {R"({"primary": )", "config/ads.json:1:"},
    };
    // Per process: checkouts side by side on one machine run this test at the same moment.
    std::string path = ::testing::TempDir() + "/ads_config_test_" + std::to_string(getpid()) + ".json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Opening with "w" empties the file, so every case starts afresh on the same path.
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.json, f);
        // Closing writes out the buffered text; the loader could otherwise read an empty file.
        std::fclose(f);
        SimConfig out;
        std::string error;
        EXPECT_FALSE(loadSimConfig(path, out, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::remove(path.c_str());
}

TEST(AdsModeTest, OnlySimAndNoneAreModes) {
    EXPECT_TRUE(setAdsMode("none"));
    EXPECT_EQ(adsMode(), AdsMode::NoFill);
    // A refused name must leave the mode as it was, which is why "none" is set first and checked
    // again afterwards.
    EXPECT_FALSE(setAdsMode("live"));
    EXPECT_EQ(adsMode(), AdsMode::NoFill);
    // The mode is global to the process, so this last call also decides what later tests in the
    // same run find.
    EXPECT_TRUE(setAdsMode("sim"));
    EXPECT_EQ(adsMode(), AdsMode::Simulated);
}

}  // namespace
}  // namespace sl::ads
