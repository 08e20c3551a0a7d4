// The success and failure screens: the unlock, the next mission, the bonus and its arithmetic,
// the pop-in times and where each button leads.
#include "engine/content/content.h"
#include "game/mission/LevelCompleted.h"
#include "game/mission/LevelFailed.h"
#include "tests/game/frontend/screen_fixture.h"

namespace sl {
namespace {

class ResultScreens : public testing::ScreenWorld {
protected:
    // Builds the success screen by hand. The level goes into the store and the stars, buttons and
    // coin text are attached before the first frame, because that frame starts the component. Its
    // length is zero, so a test's later steps measure time from the opening itself.
    LevelCompleted* openSuccess(int levelSelected, int stars = 0, int buttons = 0) {
        store.setInt("levelSelected", levelSelected);
        Object* o = engine.createObject("LevelCompleted");
        auto* s = o->addComponent<LevelCompleted>();
        for (int k = 0; k < stars; ++k) s->PopUpStars.push_back(hiddenObject("Star" + std::to_string(k)));
        for (int k = 0; k < buttons; ++k) s->Buttons.push_back(hiddenObject("Button" + std::to_string(k)));
        Object* coins = engine.createObject("Coins");
        s->CoinsIndicator = coins->addComponent<Text>();
        engine.frame(0.0);  // start
        return s;
    }
    LevelFailed* openFailure(int buttons = 0) {
        Object* o = engine.createObject("LevelFailed");
        auto* f = o->addComponent<LevelFailed>();
        for (int k = 0; k < buttons; ++k) f->Buttons.push_back(hiddenObject("Button" + std::to_string(k)));
        Object* coins = engine.createObject("Coins");
        f->CoinsIndicator = coins->addComponent<Text>();
        engine.frame(0.0);
        return f;
    }
    // Objects begin switched off, so whatever shown() counts later was switched on by the screen.
    Object* hiddenObject(const std::string& name) {
        Object* o = engine.createObject(name);
        o->setActive(false);
        return o;
    }
    // Counts by each object's own active flag, whatever the state of its parents.
    static int shown(const std::vector<ObjectRef>& v) {
        int n = 0;
        for (const ObjectRef& o : v) n += o->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(ResultScreens, SuccessUnlocksTheNextLevelAsItOpens) {
    // Clearing level N opens level N + 1, so level 5 clears "Level6Locked". The last row goes one
    // past the ten levels of the mission scene and still expects its key to be written.
    const std::pair<int, const char*> cases[] = {{1, "Level2Locked"}, {5, "Level6Locked"}, {10, "Level11Locked"}};
    for (auto [level, key] : cases) {
        // Starting from 1 makes the later 0 proof of a write, and the has() check tells a stored 0
        // from a key that was removed.
        store.setInt(key, 1);
        LevelCompleted* s = openSuccess(level);
        EXPECT_EQ(s->levelCleared, level + 1);
        EXPECT_TRUE(store.has(key));
        EXPECT_EQ(store.getInt(key), 0) << key;
        EXPECT_EQ(store.pendingWrites(), 0u) << "flushed at once";
    }
}

// The shipped mission scene holds ten levels: Next Mission leads through them, and after the
// last one says the campaign is complete and goes to the menu instead of replaying level 1.
TEST_F(ResultScreens, NextMissionStartsTheFollowingLevelAndEndsTheCampaignAfterTheLast) {
    // Must come before levelCount() is asked, as the count is taken from the scene in this folder.
    setAssetsDir(SL_ASSETS_DIR);  // the level count comes from the shipped "MainGame"
    ASSERT_EQ(LevelCompleted::levelCount(), 10);
    const std::pair<int, int> cases[] = {{1, 2}, {2, 3}, {5, 6}, {9, 10}};
    for (auto [completed, next] : cases) {
        LevelCompleted* s = openSuccess(completed);
        // The counter runs on across the screens opened in this test, so each click is measured
        // against a fresh baseline.
        const int clicks = sounds->clicks;
        s->nextMissionClicked();
        EXPECT_EQ(store.getInt("levelSelected"), next) << "after level " << completed;
        EXPECT_EQ(store.pendingWrites(), 0u);
        EXPECT_EQ(sounds->clicks, clicks + 1);
        EXPECT_EQ(fades().back(), "Loading");
    }
    // openSuccess(10) itself stores 10 as the selected level, so finding 10 after the click means
    // that the button left the choice alone.
    LevelCompleted* s = openSuccess(10);
    const int clicks = sounds->clicks;
    s->nextMissionClicked();
    EXPECT_EQ(store.getInt("levelSelected"), 10) << "no level past the last one is chosen";
    EXPECT_EQ(sounds->clicks, clicks + 1);
    EXPECT_EQ(fades().back(), "MainMenu");
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->popUpHeadingText->text(), "Campaign complete");
}

TEST_F(ResultScreens, TheBonusBanksTheMissionCoinsAndShowsTwice) {
    struct Case {
        int reward, grants, coinsAfter;
        const char* indicator;
    };
    // The indicator shows twice the reward, while each grant banks it once: 50 + 15 = 65 with "30"
    // on screen. A second grant adds 15 more to reach 80, and the text stays at 30 because it
    // depends on the reward and not on the number of grants.
    const Case cases[] = {{15, 1, 65, "Reward For This Level 30"},
                          {0, 1, 50, "Reward For This Level 0"},
                          {15, 2, 80, "Reward For This Level 30"}};
    for (const Case& c : cases) {
        // Each row starts again from 50 coins, or the sums of the earlier rows would carry over.
        store.setInt("coins", 50);
        store.setInt("RewardForThisLevel", c.reward);
        LevelCompleted* s = openSuccess(1);
        for (int k = 0; k < c.grants; ++k) s->userCompletedChartboostVideo();
        EXPECT_EQ(store.getInt("coins"), c.coinsAfter);
        EXPECT_EQ(s->CoinsIndicator->text(), c.indicator);
        EXPECT_EQ(heading(), "");
        EXPECT_EQ(message(), "Success!");
        EXPECT_EQ(popupButtons(), (std::vector<bool>{true, false, false, false, false, false}));
    }
}

TEST_F(ResultScreens, TheFailureScreenBanksTheSameBonusAndWritesNothingElse) {
    store.setInt("coins", 10);
    store.setInt("RewardForThisLevel", 6);
    // Flushing the test's own writes first gives a steady commit count, so any change after it
    // comes from opening the screen.
    store.flush();
    const uint64_t commits = store.commitCount();
    LevelFailed* f = openFailure();
    EXPECT_EQ(store.pendingWrites(), 0u);
    EXPECT_EQ(store.commitCount(), commits) << "opening writes nothing";
    f->userCompletedChartboostVideo();
    // 10 + 6 = 16 coins banked, while the indicator reads 2 × 6 = 12.
    EXPECT_EQ(store.getInt("coins"), 16);
    EXPECT_EQ(f->CoinsIndicator->text(), "Reward For This Level 12");
}

TEST_F(ResultScreens, StarsAndButtonsPopInTurn) {
    // Stars and buttons run side by side on the same beat: the first at 0.8 s, then one every 0.3
    // s, at 1.1, 1.4 and 1.7 s. The marks sit 0.01 s to either side of most beats. With three
    // stars and four buttons, only a button is left for the last beat.
    LevelCompleted* s = openSuccess(1, 3, 4);
    // (time since opening, stars shown, buttons shown)
    const std::tuple<double, int, int> marks[] = {{0.79, 0, 0}, {0.81, 1, 1}, {1.09, 1, 1}, {1.11, 2, 2},
                                                  {1.41, 3, 3}, {1.69, 3, 3}, {1.71, 3, 4}};
    double at = 0;
    for (auto [t, stars, buttons] : marks) {
        // step() advances from the present, so it gets the difference between marks: going from
        // 0.79 to 0.81 is a step of 0.02.
        step(t - at);
        at = t;
        EXPECT_EQ(shown(s->PopUpStars), stars) << "at " << t;
        EXPECT_EQ(shown(s->Buttons), buttons) << "at " << t;
    }
}

TEST_F(ResultScreens, PopInWaitsStandStillAtTimeScaleZero) {
    LevelFailed* f = openFailure(1);
    engine.time().timeScale = 0;
    // Two unscaled seconds, well past the 0.8 s at which the first button would appear.
    for (int k = 0; k < 100; ++k) engine.frame(0.02);
    EXPECT_EQ(shown(f->Buttons), 0);
    engine.time().timeScale = 1;
    step(0.81);
    EXPECT_EQ(shown(f->Buttons), 1);
}

TEST_F(ResultScreens, ButtonsLeadWhereTheyShould) {
    LevelCompleted* s = openSuccess(3);
    // A slowed clock, so that the check after replay can see the button set it back to 1.
    engine.time().timeScale = 0.25f;
    s->replayClicked();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    s->mainMenuClicked();
    LevelFailed* f = openFailure();
    f->replayClicked();
    f->mainMenuClicked();
    // The two replays differ: the success screen goes through "Loading", the failure screen
    // straight to "MainGame". The list holds all four fades in click order.
    EXPECT_EQ(fades(), (std::vector<std::string>{"Loading", "MainMenu", "MainGame", "MainMenu"}));
    EXPECT_EQ(sounds->clicks, 4);
    EXPECT_EQ(store.getInt("levelSelected"), 3) << "replay keeps the level";
}

}  // namespace
}  // namespace sl
