// [startup][ads] The advertising manager against the scripted networks: start-up requests, the
// interstitial fallback order, retry timings, the banner, rewarded videos, the app-open gate and
// the publisher links.
#include "engine/ads/ad_settings.h"
#include "engine/ads/scripted_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/open_address.h"
#include "game/monetization/AdsInappManager.h"
#include "tests/game/startup/startup_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sl {
namespace {

using startup_test::testAdSettings;

// The settings, the address hook and the platform override are set through free functions and not
// on the engine, so they outlive a test unless TearDown puts them back. The engine and the
// scripted networks are new for each test.
class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings must be in place before a manager runs. Tests that need different ones
        // replace them before calling makeManager.
        ads::setAdSettings(testAdSettings());
        fake = ads::installScripted(engine);
        setOpenAddressHook([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to go before the fixture does.
        setOpenAddressHook(nullptr);
        ads::resetAdSettings();
        ads::overridePlatform(std::nullopt);
    }

    // A manager on "AdsInAppManager"; `tweak` sets scene fields before its first frame.
    AdsInappManager* makeManager(const std::function<void(AdsInappManager&)>& tweak = {}) {
        Object* o = engine.createObject("AdsInAppManager");
        auto* m = o->addComponent<AdsInappManager>();
        if (tweak) tweak(*m);
        return m;
    }
    void run(double seconds) {
        // Rounds to whole frames. Plain truncation could lose one: 0.3 / 0.05 comes out just under
        // 6 in floating point and would run only five frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    // Seconds between successive matching calls: n calls give n - 1 gaps, and none or one gives an
    // empty list. Tests check the size before reading entries, because a missing retry shows up as
    // a shorter list.
    std::vector<double> gaps(std::string_view call) const {
        auto t = fake->callTimes(call);
        std::vector<double> out;
        for (size_t i = 1; i < t.size(); ++i) out.push_back(t[i] - t[i - 1]);
        return out;
    }

    // Timings are checked to within two of these frames, 0.1 s, since a timer can only fire on a
    // frame boundary.
    static constexpr double kDt = 0.05;
    Engine engine;
    ads::ScriptedAds* fake = nullptr;
    std::vector<std::string> opened;
};

TEST_F(AdsManagerTest, StartInitialisesBothNetworksAndLoadsInterstitialBannerAndAppOpen) {
    log::Capture cap;
    makeManager();
    run(0.2);
    EXPECT_TRUE(cap.contains("ORIENTATION: LandscapeLeft"));
    EXPECT_EQ(fake->countCalls("init primary"), 1u);
    EXPECT_EQ(fake->countCalls("init second"), 1u);
    EXPECT_EQ(fake->countCalls("second key 86"), 1u);
    EXPECT_EQ(fake->countCalls("load interstitial int1"), 1u);
    EXPECT_EQ(fake->countCalls("second load interstitial maxint"), 1u);
    EXPECT_EQ(fake->countCalls("second load rewarded"), 0u);  // usingRewardedAd is off by default
    EXPECT_EQ(fake->countCalls("load banner"), 0u);
    // Brings the total to 2.4 s, past both the 1 s banner delay and the 2 s app-open delay.
    run(2.2);
    auto banner = fake->callTimes("load banner ban");
    auto open = fake->callTimes("load app-open open");
    ASSERT_EQ(banner.size(), 1u);
    ASSERT_EQ(open.size(), 1u);
    // The first interstitial load stands for the moment the primary network came up, and the two
    // delays are measured from it.
    double init = fake->callTimes("load interstitial int1").front();
    EXPECT_NEAR(banner[0] - init, 1.0, 2 * kDt);
    EXPECT_NEAR(open[0] - init, 2.0, 2 * kDt);
    EXPECT_EQ(fake->countCalls("create rewarded"), 0u);  // rewarded videos are requested on demand
}

TEST_F(AdsManagerTest, EachReadyAdapterStartsItsOwnRoundAndUnreadyOnesNone) {
    // Two of the three adapters are ready, so two rounds are expected. The 3 s run outlasts the 2
    // s app-open delay of both.
    fake->adapters = {{"a", true, ""}, {"b", false, ""}, {"c", true, ""}};
    fake->fillByDefault = false;  // so the second round does not find slot 1 loaded
    makeManager();
    run(3);
    EXPECT_EQ(fake->countCalls("load banner"), 2u);
    EXPECT_EQ(fake->countCalls("load app-open"), 2u);
}

TEST_F(AdsManagerTest, InterstitialLoadFailuresFallBackFromSlotToSlotAndStopAfterTheThird) {
    fake->script("int1", {false});
    fake->script("int2", {false});
    fake->script("int3", {false});
    // The second network fails as well, so its own load cannot be what ends the chain of slots.
    fake->script("maxint", {false});
    makeManager();
    run(1);
    std::vector<std::string> loads;
    // Only calls that begin with these words count. The second network's calls begin with "second"
    // and stay out of the list, which is compared in order and so also proves that no fourth load
    // followed.
    for (const auto& c : fake->calls())
        if (c.what.rfind("load interstitial", 0) == 0) loads.push_back(c.what);
    EXPECT_EQ(loads, (std::vector<std::string>{"load interstitial int1", "load interstitial int2",
                                                "load interstitial int3"}));
}

struct ShowCase {
    const char* name;
    bool int1, int2, int3, max;
    const char* shown;  // the show call expected; null: nothing shown
};

// The rows are built so that neighbouring sources compete. In the third row slot 3 and the second
// network are both loaded and the second network must win, while in the fifth it is empty and slot
// 3 gets its turn.
TEST_F(AdsManagerTest, ShowInterstitialTakesTheFirstReadySourceInOrder) {
    const ShowCase cases[] = {
        {"slot 1 first", true, true, true, true, "show interstitial int1"},
        {"slot 2 before the second network", false, true, true, true, "show interstitial int2"},
        {"second network before slot 3", false, false, true, true, "second show interstitial maxint"},
        {"only the second network", false, false, false, true, "second show interstitial maxint"},
        {"slot 3 last", false, false, true, false, "show interstitial int3"},
        {"nothing ready", false, false, false, false, nullptr},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own engine and networks, so ads loaded or retries pending in one row
        // cannot reach the next.
        Engine e;
        ads::ScriptedAds* f = ads::installScripted(e);
        // A failed slot makes the manager ask for the next one, so false, false, true leaves only
        // slot 3 loaded among the primary slots.
        f->script("int1", {c.int1});
        f->script("int2", {c.int2});
        f->script("int3", {c.int3});
        f->script("maxint", {c.max});
        f->fillByDefault = false;
        auto* m = e.createObject("AdsInAppManager")->addComponent<AdsInappManager>();
        // Half a second is enough for the slots to be tried in turn, yet ends before the banner
        // load at 1 s and the second network's first retry at 2 s. After clearCalls the log
        // therefore holds only what ShowInterstitial itself causes.
        for (int i = 0; i < 10; ++i) e.frame(kDt);
        f->clearCalls();
        m->ShowInterstitial();
        if (c.shown) {
            ASSERT_EQ(f->calls().size(), 1u);
            EXPECT_EQ(f->calls()[0].what, c.shown);
            // Showing an interstitial closes the app-open gate, so returning from the ad does not
            // bring up another one.
            EXPECT_FALSE(m->showAppOpenAd);
        } else {
            // Nothing to show: slot 1 is asked for again and the gate is left as it was.
            EXPECT_EQ(f->countCalls("show"), 0u);
            EXPECT_EQ(f->countCalls("load interstitial int1"), 1u);
            EXPECT_TRUE(m->showAppOpenAd);
        }
    }
}

TEST_F(AdsManagerTest, SecondNetworkLoadFailuresBackOffUpTo64SecondsAndASuccessResetsTheSeries) {
    fake->fillByDefault = false;  // the primary slots stay empty, so the second network is shown
    // Seven failures, then a fill, then one more failure for the load that follows the close.
    fake->script("maxint", {false, false, false, false, false, false, false, true, false});
    auto* m = makeManager();
    run(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
    auto g = gaps("second load interstitial maxint");
    // The wait doubles from 2 s and is capped at 64, so the seventh wait is 64 again and not 128.
    // Seven gaps mean eight loads, the last of which fills.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    ASSERT_EQ(g.size(), 7u);
    for (size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], expected[i], 2 * kDt) << "retry " << i + 1;
    EXPECT_EQ(m->applovinInterstitialRetryAttemp, 0);  // the eighth load filled
    // Shown and closed: the next load fails and the series starts again at 2 s.
    fake->clearCalls();
    m->ShowInterstitial();
    ASSERT_EQ(fake->shown(), "second interstitial maxint");
    fake->closeShown();
    // Closing asks for a new ad at once and that load fails; the retry comes 2 s later. A further
    // retry would wait 4 s, so exactly two loads fall inside these 3 s.
    run(3);
    auto t = fake->callTimes("second load interstitial maxint");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[1] - t[0], 2.0, 2 * kDt);
}

TEST_F(AdsManagerTest, BannerRetriesThreeTimesAfter15And30And45SecondsThenStops) {
    // Five failures are scripted but only four loads are expected, the first and three retries.
    // The series must therefore end because of the retry limit and not because a load filled.
    fake->script("ban", {false, false, false, false, false});
    auto* m = makeManager();
    // One second to the first load, the three waits, then another minute in which nothing more may
    // be requested.
    run(1 + 15 + 30 + 45 + 60);
    auto g = gaps("load banner ban");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0], 15, 2 * kDt);
    EXPECT_NEAR(g[1], 30, 2 * kDt);
    EXPECT_NEAR(g[2], 45, 2 * kDt);
    EXPECT_EQ(m->admobBannerRefreshMultiplier, 3);
    EXPECT_EQ(m->bannerView, nullptr);
}

TEST_F(AdsManagerTest, BannerArrivingWhileNotWantedIsHiddenUntilShowBanner) {
    auto* m = makeManager();
    run(0.1);
    EXPECT_TRUE(m->isBannerShowing);  // usingBannerAd asks for it at start
    // The banner is not loaded until 1 s, so there is no view to hide yet. The manager has to
    // remember the wish and apply it when the banner arrives.
    m->HideBanner();
    run(1.5);
    ASSERT_NE(m->bannerView, nullptr);
    EXPECT_FALSE(m->bannerView->visible());
    m->ShowBanner();
    EXPECT_TRUE(m->bannerView->visible());
    EXPECT_EQ(m->bannerView->size().adaptive, true);
}

TEST_F(AdsManagerTest, IsRewardedAvailableRequestsAVideoOnEveryCallUntilOneIsLoaded) {
    auto* m = makeManager();
    run(0.1);
    // No frame runs between these calls, so no load can be answered. Each call finds nothing and
    // requests again, destroying the video requested before it: three created, two destroyed.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->IsRewardedAvailable());
    EXPECT_EQ(fake->countCalls("create rewarded rew"), 3u);
    EXPECT_EQ(fake->countCalls("destroy rewarded rew"), 2u);  // each request replaces the last
    run(0.1);
    EXPECT_TRUE(m->IsRewardedAvailable());
    // Once a video is loaded, asking only reports it. The count stays at three until the video has
    // been shown and closed.
    EXPECT_EQ(fake->countCalls("create rewarded rew"), 3u);
    m->ShowRewardedAd();
    EXPECT_FALSE(m->showAppOpenAd);
    fake->closeShown();
    run(0.1);
    EXPECT_EQ(fake->countCalls("create rewarded rew"), 4u);  // closed: a new one is requested
}

TEST_F(AdsManagerTest, ShowRewardedAdWithNothingReadyReopensTheGateAfterThreeSeconds) {
    auto* m = makeManager([](AdsInappManager& a) { a.usingRewardedAd = true; });
    fake->script("maxrew", {false});
    run(0.2);
    // Closed by hand so that its reopening can be seen. The second network's video was scripted to
    // fail and the primary one was never requested, so neither can be shown.
    m->showAppOpenAd = false;
    m->ShowRewardedAd();
    EXPECT_EQ(fake->countCalls("show"), 0u);
    // 2.8 s and then 3.1 s after the call: the two checks stand on either side of the 3 s delay.
    run(2.8);
    EXPECT_FALSE(m->showAppOpenAd);
    run(0.3);
    EXPECT_TRUE(m->showAppOpenAd);
}

// How a show comes to an end. Watched and Skipped go through the network's close with the reward
// given or withheld. In the other three no close reaches the manager, and the caller must still
// hear false.
enum class RewardEnd { Watched, Skipped, ReplacedOnScreen, ManagerGone, NothingShown };

struct RewardCase {
    const char* name;
    bool primaryFills, secondFills;  // which networks have a video to show
    RewardEnd end;
    const char* shown;  // what goes on screen; null: nothing
    bool rewarded;      // what the caller is told
};

TEST_F(AdsManagerTest, ShowRewardedAdTellsItsCallerOnceWhetherTheRewardWasEarned) {
    const RewardCase cases[] = {
        {"primary watched", true, true, RewardEnd::Watched, "rewarded rew", true},
        {"primary skipped", true, true, RewardEnd::Skipped, "rewarded rew", false},
        {"second watched", false, true, RewardEnd::Watched, "second rewarded maxrew", true},
        {"second skipped", false, true, RewardEnd::Skipped, "second rewarded maxrew", false},
        // Asking for availability while the video plays replaces the ad and drops its close.
        {"primary replaced on screen", true, false, RewardEnd::ReplacedOnScreen, "rewarded rew", false},
        {"manager gone mid-video", false, true, RewardEnd::ManagerGone, "second rewarded maxrew", false},
        {"nothing ready", false, false, RewardEnd::NothingShown, nullptr, false},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        ads::ScriptedAds* f = ads::installScripted(e);
        // A long run of failures, so that retries and reloads later in the case do not find a
        // video either.
        if (!c.primaryFills) f->script("rew", std::vector<bool>(20, false));
        if (!c.secondFills) f->script("maxrew", std::vector<bool>(20, false));
        auto* m = e.createObject("AdsInAppManager")->addComponent<AdsInappManager>();
        m->usingRewardedAd = true;
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) e.frame(kDt);
        };
        // The second network loads its video by itself because usingRewardedAd is set, and these
        // frames let it arrive. The primary one needs the explicit request below and two frames
        // for its answer.
        frames(10);
        m->IsRewardedAvailable();  // the primary video is requested on demand
        frames(2);

        std::vector<bool> heard;
        // The answers are collected in a list so that a missing answer and a repeated one both
        // fail the final comparison. For "second watched", the primary has no video, maxrew is
        // shown, closeShown(true) follows, and the list must be exactly {true}.
        m->ShowRewardedAd([&heard](bool rewarded) { heard.push_back(rewarded); });
        EXPECT_TRUE(heard.empty()) << "answered from inside the call";
        EXPECT_EQ(f->shown(), c.shown ? c.shown : "");
        frames(5);
        // With nothing to show, the false answer may already have come during these frames. In the
        // other cases a video is still on screen and the caller must not have heard anything.
        EXPECT_TRUE(heard.empty() || c.end == RewardEnd::NothingShown) << "answered while the video plays";
        switch (c.end) {
            case RewardEnd::Watched: f->closeShown(true); break;
            case RewardEnd::Skipped: f->closeShown(false); break;
            case RewardEnd::ReplacedOnScreen: m->IsRewardedAvailable(); break;
            // m is gone after this, so the rest of the case uses only the list and the scripted
            // networks.
            case RewardEnd::ManagerGone: e.destroyImmediate(&m->object()); break;
            case RewardEnd::NothingShown: break;
        }
        frames(80);  // long past every gate and reload
        EXPECT_EQ(heard, std::vector<bool>{c.rewarded});
    }
}

TEST_F(AdsManagerTest, EachRewardedShowGetsItsOwnAnswer) {
    auto* m = makeManager();
    run(0.1);
    m->IsRewardedAvailable();
    run(0.1);
    std::vector<bool> heard;
    m->ShowRewardedAd([&](bool first) { heard.push_back(first); });
    fake->closeShown(true);
    // Gives the first answer time to arrive and the replacement video time to load before the
    // second show.
    run(0.3);
    ASSERT_TRUE(m->IsRewardedAvailable());
    m->ShowRewardedAd([&](bool second) { heard.push_back(second); });
    fake->closeShown(false);
    run(0.3);
    // Both callbacks write to the same list, so a first callback kept for the second show would
    // add a third entry or put a wrong value in place.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(AdsManagerTest, NoAppOpenAdWithinThreeSecondsOfAnInterstitialClosing) {
    auto* m = makeManager();
    // Past the 2 s app-open delay, so an ad is loaded. Without it the refusals below would prove
    // nothing about the gate.
    run(2.5);
    ASSERT_TRUE(m->IsAdAvailableAppOpen1());
    m->ShowInterstitial();
    EXPECT_EQ(fake->shown(), "interstitial int1");
    engine.setFocus(true);  // coming back from the full-screen ad itself
    EXPECT_EQ(fake->countCalls("show app-open"), 0u);
    fake->closeShown();
    run(2.0);
    engine.setFocus(true);
    EXPECT_EQ(fake->countCalls("show app-open"), 0u);
    // 3.2 s after the close in total, just over the gate's 3 s, where the previous check at 2 s
    // was still inside it.
    run(1.2);
    engine.setFocus(true);
    EXPECT_EQ(fake->countCalls("show app-open"), 1u);
    EXPECT_FALSE(m->showAppOpenAd);
    // isShowingAd is checked only after some frames, unlike the gate, which is already closed when
    // the show call returns.
    run(0.1);
    EXPECT_TRUE(m->isShowingAd);
    fake->closeShown();
    run(0.1);
    EXPECT_FALSE(m->isShowingAd);
    EXPECT_EQ(fake->countCalls("load app-open"), 2u);  // dismissed: a fresh one is requested
}

TEST_F(AdsManagerTest, AppOpenLoadFailureKeepsTheAdAlreadyHeld) {
    fake->script("open", {true, false});
    auto* m = makeManager();
    run(2.5);
    ASSERT_TRUE(m->IsAdAvailableAppOpen1());
    // The second scripted load fails. The ad from the first must stay available, so a request may
    // not drop the held ad before its replacement has arrived.
    m->RequestAppOpenAd1();
    run(0.1);
    EXPECT_TRUE(m->IsAdAvailableAppOpen1());
}

TEST_F(AdsManagerTest, ASecondManagerDestroysItsObjectAtCreation) {
    auto* first = makeManager();
    Object* dup = engine.createObject("AdsInAppManager");
    dup->addComponent<AdsInappManager>();
    // The copy goes during addComponent, before any frame, so it never gets to start the networks.
    // That is why the primary is initialised only once below.
    EXPECT_TRUE(dup->destroyed());
    EXPECT_EQ(AdsInappManager::instance.get(), first);
    run(0.2);
    EXPECT_EQ(fake->countCalls("init primary"), 1u);
}

TEST_F(AdsManagerTest, AMalformedKeyKeepsTheSecondNetworkOffAndThePrimaryRuns) {
    ads::AdSettings s = testAdSettings();
    s.units.sdkKey = "too-short";
    ads::setAdSettings(s);
    log::Capture cap;
    auto* m = makeManager();
    run(0.3);
    EXPECT_TRUE(cap.contains("no valid key for the second network"));
    EXPECT_EQ(fake->countCalls("init second"), 0u);
    EXPECT_EQ(fake->countCalls("load interstitial int1"), 1u);
    // Empties slot 1, so the search for an ad moves on to the later sources, where the second
    // network would otherwise be asked.
    m->interstitial.reset();
    m->ShowInterstitial();  // must not ask the network that is off
    EXPECT_EQ(fake->countCalls("second"), 0u);
}

TEST_F(AdsManagerTest, AMissingPrimaryUnitKeepsThePrimaryOff) {
    ads::AdSettings s = testAdSettings();
    // Index 1 is the second slot, which the log names with a 2. One missing id keeps the whole
    // primary network from starting, while the second network still loads its interstitial.
    s.units.interstitial[1].clear();
    ads::setAdSettings(s);
    log::Capture cap;
    makeManager();
    run(3);
    EXPECT_TRUE(cap.contains("no unit id for admobInterstitialID2"));
    EXPECT_EQ(fake->countCalls("init primary"), 0u);
    EXPECT_EQ(fake->countCalls("second load interstitial"), 1u);
}

struct LinkCase {
    Stores store;
    const char* privacy;
    const char* moreGames;
};

TEST_F(AdsManagerTest, PublisherLinksFollowTheSelectedAccount) {
    // The two links are looked up separately: the fourth account shares the first one's privacy
    // page but has a developer page of its own.
    const LinkCase cases[] = {
        {Stores::Ravelkin, "https://ravelkin.example.com/privacy", "https://play.google.com/store/apps/dev?id=111"},
        {Stores::Tormaline, "https://tormaline.example.com/privacy", "https://play.google.com/store/apps/dev?id=222"},
        {Stores::Quensho, "https://quensho.example.com/privacy",
         "https://play.google.com/store/apps/developer?id=Quensho+Games"},
        {Stores::Pestrago, "https://ravelkin.example.com/privacy",
         "https://apps.apple.com/us/developer/pestrago-ltd/id777"},
        {Stores::Selvaran, "https://selvaran.example.com/privacy",
         "https://apps.apple.com/us/developer/selvaran-games/id888"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.store));
        opened.clear();
        auto* m = makeManager([&](AdsInappManager& a) { a.selectStore = c.store; });
        m->PrivacyPolicy();
        m->MoreGames();
        EXPECT_EQ(opened, (std::vector<std::string>{c.privacy, c.moreGames}));
        // The manager must go before the next row makes one; otherwise the new one would count as
        // a second copy and destroy its own object.
        engine.destroyImmediate(&m->object());
    }
}

TEST_F(AdsManagerTest, AnAccountOutsideTheListOrWithoutSettingsOpensNothing) {
    log::Capture cap;
    auto* m = makeManager([](AdsInappManager& a) { a.selectStore = static_cast<Stores>(9); });
    m->PrivacyPolicy();
    m->MoreGames();
    // The account is read at each call, so changing it on a live manager takes effect at once.
    // Together with the two calls above this makes the three refusals counted below.
    m->selectStore = Stores::Oblinth;  // not in this build's settings
    m->MoreGames();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(cap.count("open address refused: empty address"), 3u);
}

TEST_F(AdsManagerTest, RateUsOpensTheGamesOwnPageOnlyOnAndroid) {
    auto* m = makeManager();
    // The platform is looked up at each call, so one manager can be taken through all three.
    ads::overridePlatform(ads::Platform::IOS);
    m->RateUs();
    ads::overridePlatform(ads::Platform::Desktop);
    m->RateUs();
    EXPECT_TRUE(opened.empty());
    ads::overridePlatform(ads::Platform::Android);
    m->RateUs();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.strikeline.game"}));
}

TEST_F(AdsManagerTest, NoNetworksInstalledIsLoggedAndEverythingIsANoOp) {
    // An engine of its own, because the fixture's already has the scripted networks installed.
    Engine bare;
    log::Capture cap;
    auto* m = bare.createObject("AdsInAppManager")->addComponent<AdsInappManager>();
    bare.frame(kDt);
    EXPECT_TRUE(cap.contains("no ad networks installed"));
    m->ShowInterstitial();
    m->ShowBanner();
    EXPECT_FALSE(m->IsRewardedAvailable());
    m->ShowRewardedAd();
    // Regaining focus is what brings up the app-open ad, so this path too must cope without
    // networks.
    bare.setFocus(true);
}

}  // namespace
}  // namespace sl
