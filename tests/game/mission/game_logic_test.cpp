// [mission] The mission controller: set-up, kills and the success ending, the countdown and its
// time-out with and without the extra-time offer, pausing, level 33, and bad level numbers.
#include "engine/core/log.h"
#include "game/mission/MainGameUIManager.h"
#include "tests/game/mission/mission_fixture.h"

namespace sl::mission_test {
namespace {

// Gives each test level 1 and a limit too long to matter. Tests that need another level or limit
// overwrite these keys before buildMission, because the controller reads them when it starts.
class GameLogicTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        store_.setInt("levelSelected", 1);
        store_.setFloat("Level1Time", 1000.0f);  // long enough to never time out unless a test says so
    }
    // Reports the kills straight to the controller, with no frame between them, so several can
    // land at the same moment of game time.
    void kill(int n = 1) {
        for (int i = 0; i < n; ++i) logic->RobotKilled();
    }
};

TEST_F(GameLogicTest, StartSwitchesOnTheChosenLevelAndShowsTheIntroLayout) {
    store_.setInt("levelSelected", 2);
    store_.setInt("RewardForThisLevel", 27);  // left over from the last mission
    // Each number is the enemy count of one level, in order: level 1 has 3 and level 2 has 5.
    // Choosing level 2 must therefore give 0/5.
    buildMission({3, 5});
    frames(1);
    EXPECT_EQ(GameLogic::instance.get(), logic);
    EXPECT_FALSE(levelsRoot->child(0)->activeSelf());
    EXPECT_TRUE(levelsRoot->child(1)->activeSelf());
    EXPECT_EQ(playerObj->position(), Vec3(20, 2, 5));  // level 2's spawn point
    EXPECT_EQ(logic->enemyToKill, 5);
    EXPECT_EQ(killText->text(), "0/5");
    EXPECT_EQ(logic->LevelCamera.get(), levelsRoot->child(1)->findChild("IntroRig/IntroCamera"));
    EXPECT_EQ(heading->text(), "Objective");
    // The level has two objectives and either may be shown, so the check accepts both.
    EXPECT_TRUE(body->text() == "Clear the outpost" || body->text() == "Leave no one standing") << body->text();
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 0);
    EXPECT_TRUE(logic->EnemyAlive);
    // Of all the panels under the UI root, the typewriter panel alone is on during the intro.
    for (Object* panel : ui->children())
        EXPECT_EQ(panel->activeSelf(), panel->name() == "TyperWriterPanel") << panel->name();
    EXPECT_TRUE(logic->minimapoff);
    EXPECT_FALSE(logic->tim);
}

TEST_F(GameLogicTest, ThePopupGoesAndTheCountdownStartsTwoSecondsInWhetherOrNotTheIntroWasAccepted) {
    buildMission({1});
    // AcceptBtn is never called here: the change between 1.9 and 2.1 s comes from the clock alone.
    run(1.9);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_FALSE(logic->tim);
    run(0.2);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(logic->tim);
}

TEST_F(GameLogicTest, AcceptingTheIntroSwapsToThePlayingLayoutAndRemovesTheIntroRig) {
    buildMission({1});
    Object* minimap = obj("MiniMap");
    logic->MiniMap = minimap;
    frames(1);
    logic->AcceptBtn();
    // The whole layout is checked against this list: panels named here must be off and every other
    // child of the UI root must be on.
    const std::vector<std::string> hidden{"TyperWriterPanel", "PauseContainer", "Slider",
                                          "Objective",        "VideoPopUp",     "SniperScope"};
    for (Object* panel : ui->children()) {
        bool shouldHide = std::find(hidden.begin(), hidden.end(), panel->name()) != hidden.end();
        EXPECT_EQ(panel->activeSelf(), !shouldHide) << panel->name();
    }
    EXPECT_FALSE(levelsRoot->child(0)->findChild("IntroRig")->activeSelf());
    // MinimapVisible and the MiniMap object's active flag run opposite ways: false while the
    // object is on, true once OffMainGameUI has switched it off.
    EXPECT_FALSE(logic->MinimapVisible());
    EXPECT_TRUE(minimap->activeSelf());
    logic->OffMainGameUI();
    EXPECT_TRUE(logic->MinimapVisible());
    EXPECT_FALSE(minimap->activeSelf());
}

TEST_F(GameLogicTest, FiveKillsOfFiveWinAndTheSuccessFadeStartsFourSecondsAfterTheLast) {
    buildMission({5});
    frames(1);
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        kill();
        shown.push_back(killText->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1/5", "2/5", "3/5", "4/5", "5/5"}));
    // Each kill adds 3 to the reward, so five give 15.
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 15);
    run(3.95);
    EXPECT_EQ(fadeTo("LevelCompleted"), nullptr);
    run(0.1);
    ASSERT_NE(fadeTo("LevelCompleted"), nullptr);
    // The fade takes time to finish, and the scene changes only after it.
    run(3);
    EXPECT_EQ(sceneName(), "LevelCompleted");
}

TEST_F(GameLogicTest, AKillBeyondTheCountAfterTheWinShowsSixOfFiveAndNoSecondEnding) {
    buildMission({5});
    frames(1);
    kill(5);
    kill();
    EXPECT_EQ(killText->text(), "6/5");
    // The sixth kill still pays, 6 x 3 = 18, but it starts no further ending, so a single Fader
    // exists after the four seconds.
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 18);
    run(4.1);
    EXPECT_EQ(engine.findAllOfType<Fader>(true).size(), 1u);
}

TEST_F(GameLogicTest, ALevelWithNoEnemiesReadsZeroOfZeroAndIsNeverWonByKills) {
    buildMission({0});
    frames(1);
    EXPECT_EQ(killText->text(), "0/0");
    // The first kill takes the count to 1, already past the target of 0, so no kill ever lands on
    // the target and no ending starts.
    kill();
    EXPECT_EQ(killText->text(), "1/0");
    run(10);
    EXPECT_EQ(fadeTo("LevelCompleted"), nullptr);
}

TEST_F(GameLogicTest, LevelThirtyThreeCountsKillsAloneAndNeverSucceeds) {
    store_.setInt("levelSelected", 33);
    // Level 33 needs 33 entries to be a valid choice. Each has 2 enemies, so the third kill goes
    // past the point where another level would have been won.
    buildMission(std::vector<int>(33, 2));
    frames(1);
    EXPECT_EQ(logic->enemyToKill, 2);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        kill();
        shown.push_back(killText->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 9);
    // Six seconds is longer than the four that a win would need before its fade.
    run(6);
    EXPECT_EQ(fadeTo("LevelCompleted"), nullptr);
}

TEST_F(GameLogicTest, ASixtyFiveSecondCountdownReadsOneOhFourOnItsFirstFrameAndZeroOhOhAtTimeOut) {
    store_.setFloat("Level1Time", 65.0f);
    buildMission({1});
    frames(1);
    EXPECT_EQ(logic->Timer, 65.0f);
    while (!logic->tim) frames(1);
    // The first counted frame takes the timer just under 65 s. The seconds are cut, not rounded,
    // so 64.98 would read as 1 minute and 4 seconds.
    frames(1);
    EXPECT_EQ(timerText->text(), "1:04");
    EXPECT_EQ(logic->Minutes, 1);
    EXPECT_EQ(logic->Seconds, 4);
    // Limits the wait to 4200 frames, so a countdown that never stops fails the check after the
    // loop and does not hang the test.
    int guard = 0;
    while (logic->tim && guard++ < 70 * 60) frames(1);
    EXPECT_FALSE(logic->tim);
    EXPECT_EQ(timerText->text(), "0:00");
    EXPECT_LE(logic->Timer, 0.0f);
    // The last frame may carry the timer a little below zero, but by less than a second, and the
    // text still reads 0:00.
    EXPECT_GT(logic->Timer, -1.0f);
    run(2);
    EXPECT_EQ(timerText->text(), "0:00");  // stays at its last text
}

TEST(GameLogicCountdownText, SecondsAlwaysShowTwoDigits) {
    const struct {
        int minutes, seconds;
        const char* text;
    } cases[] = {{1, 4, "1:04"}, {0, 0, "0:00"}, {0, 9, "0:09"}, {0, 10, "0:10"}, {1, 59, "1:59"}, {12, 0, "12:00"}};
    // countdownText is static and needs no mission. The pair 0:09 and 0:10 covers the edge where
    // the leading zero stops.
    for (const auto& c : cases) EXPECT_EQ(GameLogic::countdownText(c.minutes, c.seconds), c.text);
}

TEST_F(GameLogicTest, TimeOutWithoutAVideoFadesToFailureThreeSecondsLater) {
    store_.setFloat("Level1Time", 3.0f);
    buildMission({1});
    frames(1);
    while (logic->tim || engine.time().time < 2.5) frames(1);
    // The flag tim is false both before the countdown starts at two seconds and after the
    // time-out. The loop above therefore also waits for 2.5 s, so that it cannot stop too early.
    EXPECT_FALSE(extra->activeSelf());
    run(2.95);
    EXPECT_EQ(fadeTo("LevelFailed"), nullptr);
    run(0.1);
    ASSERT_NE(fadeTo("LevelFailed"), nullptr);
    run(3);
    EXPECT_EQ(sceneName(), "LevelFailed");
}

TEST_F(GameLogicTest, AnAbsentTimeLimitTimesOutAsSoonAsTheCountdownStarts) {
    // A missing limit reads 0, so the timer has nothing to count down.
    store_.remove("Level1Time");
    buildMission({1});
    // The two frames past the two seconds leave room for the countdown to start and then to time
    // out.
    run(2.0 + 2 * kDt);
    EXPECT_FALSE(logic->tim);
    EXPECT_EQ(timerText->text(), "0:00");
}

TEST_F(GameLogicTest, TimeOutWithAVideoOffersExtraTimeAndAcceptingItFreezesThenGrantsTwentySeconds) {
    store_.setFloat("Level1Time", 3.0f);
    // Must be set before the request below, or the scripted network would have no video to give.
    fake->fillByDefault = true;
    buildMission({1});
    frames(1);
    ads->IsRewardedAvailable();  // asks for a video, which the scripted network fills
    frames(2);
    while (logic->tim || engine.time().time < 2.5) frames(1);
    EXPECT_TRUE(extra->activeSelf());
    // Four seconds is longer than the three after which a time-out without an offer fades to
    // failure.
    run(4);
    EXPECT_EQ(fadeTo("LevelFailed"), nullptr);  // the offer waits for an answer

    logic->Yes();
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_TRUE(fake->adOnScreen());
    const double frozenAt = engine.time().time;
    // With the time scale at 0 game time stands still, yet the grant comes about one second after
    // Yes. That wait must run on real time, or it would never end.
    run(0.9);
    EXPECT_EQ(engine.time().time, frozenAt);  // the world stands still during the video
    EXPECT_FALSE(logic->tim);
    run(0.15);
    EXPECT_TRUE(logic->tim);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_NEAR(logic->Timer, 20.0f, 0.05f);
    run(1);
    // The 20 s were granted a few hundredths before this second began, so slightly under 19 s
    // remain and the text is cut to 18.
    EXPECT_EQ(timerText->text(), "0:18");
}

TEST_F(GameLogicTest, RefusingTheOfferFadesToFailureAtOnce) {
    buildMission({1});
    frames(1);
    // No frame runs between the refusal and the check, so No itself creates the fade.
    logic->No();
    EXPECT_NE(fadeTo("LevelFailed"), nullptr);
}

TEST_F(GameLogicTest, PausingFreezesTheCountdownAndEveryTimedSequence) {
    store_.setFloat("Level1Time", 65.0f);
    buildMission({2});
    auto* pause = obj("UI")->addComponent<MainGameUIManager>();
    pause->pauseCanvas = obj("PauseCanvas");
    pause->pauseCanvas->setActive(false);
    run(3);
    ASSERT_TRUE(logic->tim);
    // One of the ending's three seconds passes before the pause. The ten paused seconds must not
    // count, so the fade is still absent at 1 + 1.9 = 2.9 s and present at 3.1 s.
    logic->startRoutine(logic->LoseGame());  // a 3 s ending in flight
    run(1);
    pause->pauseClicked();
    const float timer = logic->Timer;
    run(10);
    EXPECT_EQ(logic->Timer, timer);
    EXPECT_EQ(fadeTo("LevelFailed"), nullptr);
    pause->resumeClicked();
    run(1.9);
    EXPECT_EQ(fadeTo("LevelFailed"), nullptr);
    run(0.2);
    EXPECT_NE(fadeTo("LevelFailed"), nullptr);
    // Only the 1.9 + 0.2 s after the resume come off the timer.
    EXPECT_NEAR(logic->Timer, timer - 2.1f, 0.05f);
}

TEST_F(GameLogicTest, TheMissionRewardStartsAtZeroAgainAfterAReplay) {
    buildMission({5});
    frames(1);
    kill(2);
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 6);
    auto* pause = obj("UI")->addComponent<MainGameUIManager>();
    pause->replayClicked();
    frames(1);
    EXPECT_EQ(sceneName(), "MainGame");
    EXPECT_FALSE(GameLogic::instance);  // the old controller went with its scene
    // The replay loads the scene afresh and the old controller is gone, so the mission is built
    // again. The new controller's start must clear the 6 left in the store.
    buildMission({5});
    frames(1);
    EXPECT_EQ(GameLogic::instance.get(), logic);
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 0);
    EXPECT_EQ(killText->text(), "0/5");
}

// Inherits the mission set-up and takes the bad level number as its parameter.
class BadLevelNumber : public GameLogicTest, public ::testing::WithParamInterface<int> {};

TEST_P(BadLevelNumber, IsLoggedAndPlaysLevelOne) {
    store_.setInt("levelSelected", GetParam());
    // The capture must exist before the mission starts, since the message is logged during
    // start-up.
    log::Capture cap;
    // Two levels make 1 and 2 the valid numbers, which is the range the message names.
    buildMission({4, 2});
    frames(1);
    EXPECT_TRUE(cap.contains("outside 1..2"));
    EXPECT_EQ(logic->selectedLevel(), 1);
    EXPECT_TRUE(levelsRoot->child(0)->activeSelf());
    EXPECT_EQ(playerObj->position(), Vec3(10, 2, 5));
    EXPECT_EQ(killText->text(), "0/4");
}

// Zero and a negative lie below the range, 3 is the first number above it, and 99 is far beyond.
INSTANTIATE_TEST_SUITE_P(GameLogic, BadLevelNumber, ::testing::Values(0, -4, 3, 99));

}  // namespace
}  // namespace sl::mission_test
