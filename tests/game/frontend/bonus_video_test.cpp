// The bonus button of the result screens against the scripted ad networks: the coins are banked
// once for every rewarded video the network reports watched, never for one that was skipped,
// and a missing video is explained.
#include "engine/ads/ad_settings.h"
#include "engine/ads/scripted_network.h"
#include "game/mission/LevelCompleted.h"
#include "game/mission/LevelFailed.h"
#include "game/monetization/AdsInappManager.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/scripted_ad_settings.h"

namespace sl {
namespace {

class BonusVideo : public testing::ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        ads::AdSettings s = test::scriptedAdSettings();
        s.packageId = "com.strikeline.fps";
        ads::setAdSettings(s);
        fake = ads::installScripted(engine);
        store.setInt("coins", 20);
        store.setInt("RewardForThisLevel", 6);
    }
    void TearDown() override { ads::resetAdSettings(); }

    // The manager, then one result screen; the interstitial the screen opens with is closed and
    // `settle` seconds pass before the test taps anything.
    void openScreen(bool failure, double settle = 4.0) {
        auto* ads = engine.createObject("AdsInAppManager")->addComponent<AdsInappManager>();
        ads->usingRewardedAd = true;
        step(1.0);  // networks up, ads loaded
        ads->IsRewardedAvailable();  // the primary network's video is only requested on demand
        if (failure) failed = engine.createObject("LevelFailed")->addComponent<LevelFailed>();
        else completed = engine.createObject("LevelCompleted")->addComponent<LevelCompleted>();
        step(0.5);
        if (fake->adOnScreen()) fake->closeShown();
        step(settle);
    }
    void tapBonus() {
        if (failed) failed->bonusVideoClicked();
        else completed->bonusVideoClicked();
    }
    void primaryHasNoVideo() { fake->script("rew", std::vector<bool>(40, false)); }

    ads::ScriptedAds* fake = nullptr;
    LevelCompleted* completed = nullptr;
    LevelFailed* failed = nullptr;
};

struct BonusCase {
    const char* name;
    bool failureScreen;
    bool primaryNetwork;  // otherwise only the second network has a video
    const char* shown;
};

class BonusVideoOnEachNetwork : public BonusVideo, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusVideoOnEachNetwork, AWatchedVideoBanksTheCoinsOnceAndASkippedOneNothing) {
    const BonusCase& c = GetParam();
    if (!c.primaryNetwork) primaryHasNoVideo();
    openScreen(c.failureScreen);
    int expected = 20;
    for (bool watched : {false, true, true}) {
        tapBonus();
        step(0.1);
        ASSERT_EQ(fake->shown(), c.shown) << (watched ? "watched" : "skipped");
        step(5.0);
        EXPECT_EQ(store.getInt("coins"), expected) << "nothing while the video plays";
        fake->closeShown(watched);
        if (watched) expected += 6;
        step(5.0);  // past the manager's 3 s gate and every reload
        EXPECT_EQ(store.getInt("coins"), expected) << (watched ? "watched" : "skipped");
    }
    EXPECT_EQ(message(), "Success!");
}

INSTANTIATE_TEST_SUITE_P(Screens, BonusVideoOnEachNetwork,
                         ::testing::Values(BonusCase{"SuccessPrimary", false, true, "rewarded rew"},
                                           BonusCase{"SuccessSecond", false, false, "second rewarded maxrew"},
                                           BonusCase{"FailurePrimary", true, true, "rewarded rew"},
                                           BonusCase{"FailureSecond", true, false, "second rewarded maxrew"}),
                         [](const ::testing::TestParamInfo<BonusCase>& i) { return std::string(i.param.name); });

// An interstitial closed just before the tap re-opens the manager's app-open gate while the
// second network's video is still up; that must not pass for a watched video.
TEST_F(BonusVideo, AVideoSkippedJustAfterAnInterstitialBanksNothing) {
    primaryHasNoVideo();
    openScreen(false, 1.0);  // the screen's interstitial closed 1 s before the tap
    tapBonus();
    step(0.1);
    ASSERT_EQ(fake->shown(), "second rewarded maxrew");
    step(2.5);  // the gate re-opens under the video
    fake->closeShown(false);
    step(6.0);
    EXPECT_EQ(store.getInt("coins"), 20);
}

TEST_F(BonusVideo, WithoutAVideoThePlayerIsToldAndNothingIsBanked) {
    fake->fillByDefault = false;
    openScreen(false);
    tapBonus();
    step(0.5);
    EXPECT_FALSE(fake->adOnScreen());
    EXPECT_EQ(store.getInt("coins"), 20);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(heading(), "Sorry");
}

TEST_F(BonusVideo, LeavingTheScreenDuringTheVideoGrantsNothingAndDoesNotCrash) {
    openScreen(true);
    tapBonus();
    step(0.1);
    ASSERT_TRUE(fake->adOnScreen());
    engine.destroyImmediate(&failed->object());
    failed = nullptr;
    fake->closeShown(true);
    step(1.0);
    EXPECT_EQ(store.getInt("coins"), 20);
}

}  // namespace
}  // namespace sl
