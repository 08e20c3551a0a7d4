// The bonus button of the result screens against the scripted ad networks: the coins are banked
// only once the rewarded video has been watched, and a missing video is explained.
#include "engine/ads/ad_settings.h"
#include "engine/ads/scripted_network.h"
#include "game/mission/LevelCompleted.h"
#include "game/mission/LevelFailed.h"
#include "game/monetization/AdsInappManager.h"
#include "tests/game/frontend/screen_fixture.h"

namespace sl {
namespace {

class BonusVideo : public testing::ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        ads::AdSettings s;
        s.units.banner = "ban";
        s.units.rewarded = "rew";
        s.units.appOpen = "open";
        s.units.interstitial[0] = "int1";
        s.units.interstitial[1] = "int2";
        s.units.interstitial[2] = "int3";
        s.units.primaryOk = true;
        s.units.sdkKey = std::string(86, 'k');
        s.units.secondInterstitial = "maxint";
        s.units.secondRewarded = "maxrew";
        s.units.secondOk = true;
        s.packageId = "com.strikeline.fps";
        ads::setAdSettings(s);
        fake = ads::installScripted(engine);
        store.setInt("coins", 20);
        store.setInt("RewardForThisLevel", 6);
    }
    void TearDown() override { ads::resetAdSettings(); }

    void openScreens(bool failure = false) {
        engine.createObject("AdsInAppManager")->addComponent<AdsInappManager>()->usingRewardedAd = true;
        step(1.0);  // networks up, ads loaded
        if (failure) {
            failed = engine.createObject("LevelFailed")->addComponent<LevelFailed>();
        } else {
            completed = engine.createObject("LevelCompleted")->addComponent<LevelCompleted>();
        }
        step(0.5);
        if (fake->adOnScreen()) fake->closeShown();  // the interstitial the screen opens with
        step(4.0);
    }

    ads::ScriptedAds* fake = nullptr;
    LevelCompleted* completed = nullptr;
    LevelFailed* failed = nullptr;
};

TEST_F(BonusVideo, ThePrimaryVideoBanksTheCoinsOnlyWhenWatchedToTheEnd) {
    openScreens();
    for (bool watched : {false, true}) {
        completed->bonusVideoClicked();
        step(0.1);
        ASSERT_TRUE(fake->adOnScreen());
        EXPECT_NE(fake->shown().find("rew"), std::string::npos) << fake->shown();
        step(5.0);
        EXPECT_EQ(store.getInt("coins"), 20) << "nothing while the video plays";
        fake->closeShown(watched);
        step(0.1);
        EXPECT_EQ(store.getInt("coins"), watched ? 26 : 20) << (watched ? "watched" : "skipped");
        step(2.0);  // the next video loads
    }
    EXPECT_EQ(message(), "Success!");
}

TEST_F(BonusVideo, TheSecondNetworkGrantsOnlyForAWatchedVideo) {
    fake->script("rew", std::vector<bool>(20, false));  // the primary network has no video
    for (bool watched : {false, true}) {
        store.setInt("coins", 20);
        openScreens(true);
        failed->bonusVideoClicked();
        step(0.1);
        ASSERT_TRUE(fake->adOnScreen()) << "second network video";
        fake->closeShown(watched);
        step(3.5);
        EXPECT_EQ(store.getInt("coins"), watched ? 26 : 20) << (watched ? "watched" : "skipped");
        engine.destroyImmediate(&failed->object());
        engine.destroyImmediate(engine.find("AdsInAppManager"));
        step(0.1);
    }
}

TEST_F(BonusVideo, WithoutAVideoThePlayerIsToldAndNothingIsBanked) {
    fake->fillByDefault = false;
    openScreens();
    completed->bonusVideoClicked();
    step(0.5);
    EXPECT_FALSE(fake->adOnScreen());
    EXPECT_EQ(store.getInt("coins"), 20);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(heading(), "Sorry");
}

}  // namespace
}  // namespace sl
