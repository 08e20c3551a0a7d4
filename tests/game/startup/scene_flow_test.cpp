// [startup][fade][loading] Scene changes behind a fade, the loading screen's timeline and the
// splash, on a build list of empty scenes.
#include "engine/ads/scripted_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/frontend/Fader.h"
#include "game/frontend/Initiate.h"
#include "game/frontend/Loading.h"
#include "game/frontend/SplashManager.h"
#include "game/monetization/AdsInappManager.h"
#include "tests/game/startup/startup_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace sl {
namespace {

// Plays scene changes at a fixed 60 steps a second and checks when they land and which objects
// outlive them. The fixture's scene source builds empty scenes and reports background loads as
// ready, so the measured times come from the fader, loading and splash code and not from reading
// content. Faders are held through Ref, which turns false once its object is destroyed, so an
// emptied handle is itself a result. The loading tests add scripted ads and a Loading component to
// the same fixture.
constexpr double kDt = 1.0 / 60.0;
const Color kBlack{0, 0, 0, 1};

class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ads::setAdSettings(startup_test::testAdSettings());
        scenes = startup_test::useEmptyScenes(engine, "SelectLevel");
    }
    // The ad settings are not tied to the engine, so without this they would carry over into later
    // tests.
    void TearDown() override { ads::resetAdSettings(); }

    // Runs frames until `done` holds or `limit` seconds pass; returns the game time it took.
    double runUntil(const std::function<bool()>& done, double limit = 10) {
        // The limit is measured in game time and is reached only while that advances; the test at
        // time scale zero steps a fixed number of frames with run() instead.
        double start = engine.time().time;
        while (!done() && engine.time().time - start < limit) engine.frame(kDt);
        return engine.time().time - start;
    }
    void run(double seconds) {
        // Rounded because the division can land just under a whole number: 0.3 s must give 18
        // frames, not 17.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.frame(kDt);
    }
    std::string scene() { return engine.activeScene().name(); }
    size_t faders() { return engine.findAllOfType<Fader>(true).size(); }

    Engine engine;
    startup_test::EmptyScenes* scenes = nullptr;
};

TEST_F(SceneFlowTest, FadeCoversLoadsTheSceneSurvivesItAndUncovers) {
    Ref<Fader> f = Initiate::Fade("MainMenu", kBlack, 2.0f);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->object().name(), "Fader");
    EXPECT_TRUE(f->start);
    double cover = runUntil([&] { return scene() == "MainMenu"; });
    // Easing from 0 toward 1.1 passes 1 when 0.1 of the 1.1 gap is left, after ln(11) / damp
    // seconds: 2.398 / 2 is about 1.2 s. Uncovering from 1 toward -0.1 takes equally long.
    EXPECT_NEAR(cover, std::log(11.0) / 2.0, 0.05);
    ASSERT_TRUE(f) << "the overlay survives the scene change";
    EXPECT_TRUE(f->isFadeIn);
    EXPECT_GE(f->alpha, 1.0f);
    double uncover = runUntil([&] { return !f; });
    EXPECT_NEAR(uncover, std::log(11.0) / 2.0, 0.1);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(SceneFlowTest, OverlappingFadesBothDarkenAndTheFirstToCoverWins) {
    Ref<Fader> first = Initiate::Fade("MainMenu", kBlack, 2.0f);
    // With equal damp this head start decides the winner: the first covers at about 1.2 s, the
    // second would at about 1.5 s. After 0.5 s both are still partly clear.
    run(0.3);
    Ref<Fader> second = Initiate::Fade("LevelFailed", kBlack, 2.0f);
    run(0.2);
    EXPECT_GT(first->alpha, 0.0f);
    EXPECT_GT(second->alpha, 0.0f);
    runUntil([&] { return scene() != "SelectLevel"; });
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "destroyed with the old scene";
    EXPECT_EQ(faders(), 1u);
}

TEST_F(SceneFlowTest, AFadeStartedAtTimeScaleZeroWaitsForTimeToRun) {
    engine.time().timeScale = 0;
    Ref<Fader> f = Initiate::Fade("MainMenu", kBlack, 2.0f);
    // Longer than the 1.2 s a running fade needs, so an alpha of exactly 0 means no progress at
    // all.
    run(2.0);
    EXPECT_EQ(f->alpha, 0.0f);
    EXPECT_EQ(scene(), "SelectLevel");
    engine.time().timeScale = 1;
    double cover = runUntil([&] { return scene() == "MainMenu"; });
    EXPECT_NEAR(cover, std::log(11.0) / 2.0, 0.05);
}

TEST_F(SceneFlowTest, AFadeToAnUnknownSceneUncoversInsteadOfStayingBlack) {
    log::Capture cap;
    Ref<Fader> f = Initiate::Fade("NoSuchScene", kBlack, 2.0f);
    runUntil([&] { return !f; });
    EXPECT_FALSE(f);
    EXPECT_EQ(scene(), "SelectLevel");
    EXPECT_TRUE(cap.contains("Fader: scene 'NoSuchScene' cannot be loaded"));
}

TEST_F(SceneFlowTest, DampChangesOnlyTheSpeed) {
    Ref<Fader> f = Initiate::Fade("MainMenu", Color(1, 1, 1, 1), 0.5f);
    double cover = runUntil([&] { return scene() == "MainMenu"; });
    // About 4.8 s, four times as long as at damp 2, and still inside the 10 s limit of runUntil.
    EXPECT_NEAR(cover, std::log(11.0) / 0.5, 0.1);
    EXPECT_EQ(f->fadeColor, Color(1, 1, 1, 1));
}

class LoadingTest : public SceneFlowTest {
protected:
    void SetUp() override {
        SceneFlowTest::SetUp();
        fake = ads::installScripted(engine);
        engine.createObject("AdsInAppManager")->addComponent<AdsInappManager>();
        panel = engine.createObject("LoadingPanel");
        // Starts hidden so that the test can see Loading switch it on.
        panel->setActive(false);
        loading = engine.createObject("Loading")->addComponent<Loading>();
        loading->LOading = panel;
    }
    ads::ScriptedAds* fake = nullptr;
    Object* panel = nullptr;
    Loading* loading = nullptr;
};

TEST_F(LoadingTest, PanelAtOnceInterstitialAfterOneSecondMissionLoadAfterTwo) {
    engine.frame(kDt);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(fake->countCalls("show"), 0u);
    double t0 = engine.time().time;
    double asked = runUntil([&] { return fake->countCalls("show interstitial int1") > 0; }, 3);
    // runUntil returns the time since its own call, so the frame already run is added back to
    // compare with one second from the start.
    EXPECT_NEAR(asked + t0, 1.0, 2 * kDt);
    EXPECT_TRUE(scenes->prepared.empty());
    runUntil([&] { return !scenes->prepared.empty(); }, 3);
    EXPECT_NEAR(engine.time().time, 2.0, 2 * kDt);
    EXPECT_EQ(scenes->prepared, (std::vector<std::string>{"MainGame"}));
    // The source reports full progress at once, so a single further frame is enough for the
    // switch.
    engine.frame(kDt);
    EXPECT_EQ(scene(), "MainGame");
}

TEST_F(LoadingTest, LoadLevelStartsOneLoadAndOnlyOnceLoadingIsComplete) {
    // Stops the timed sequence, leaving the direct calls below as the only thing that can start a
    // load.
    loading->stopAllRoutines();
    loading->LoadLevel();
    EXPECT_TRUE(scenes->prepared.empty()) << "loadcomplete not yet set";
    loading->loadcomplete = true;
    loading->LoadLevel();
    loading->LoadLevel();
    EXPECT_EQ(scenes->prepared.size(), 1u);
    // Set as soon as the load is requested, with no frame run in between; the second call finds it
    // set and asks for nothing.
    EXPECT_TRUE(loading->sceneloaded);
}

TEST_F(SceneFlowTest, SplashMovesToTheNextSceneOfTheBuildList) {
    engine.switchSceneNow("Splash");
    auto* s = engine.createObject("Splash")->addComponent<SplashManager>();
    s->advanceAfter = 2.0f;
    // 1.9 s stays just short of advanceAfter, and the next 0.2 s crosses it.
    run(1.9);
    EXPECT_EQ(scene(), "Splash");
    run(0.2);
    EXPECT_EQ(scene(), "MainMenu");
    // Called directly, without waiting for the timer. The next scene is counted from the active
    // one, so MainMenu leads to SelectLevel even though the component is a splash.
    engine.createObject("Splash2")->addComponent<SplashManager>()->LoadNextScene();
    engine.frame(kDt);
    EXPECT_EQ(scene(), "SelectLevel");
}

}  // namespace
}  // namespace sl
