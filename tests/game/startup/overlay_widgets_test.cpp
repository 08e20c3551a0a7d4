// [startup][ui] What the start-up screens draw and take taps on: the percentage text, the
// demo's Start button, the fade's cover and the simulated ad's close button.
#include "engine/ads/ads.h"
#include "engine/ads/simulated_network.h"
#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/DemoScript.h"
#include "game/frontend/Fader.h"
#include "game/frontend/Initiate.h"
#include "game/frontend/LoadingPercentage.h"
#include "tests/game/startup/startup_fixture.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// Steps single widgets through frames by hand and reads back their text, faders or drawn
// rectangles. Apart from the plain conversion checked first, the tests share a fixture with a
// headless 1280 by 720 renderer, the interface system and empty scenes. Input goes in as injected
// touches, so a tap travels the interface's own route to the button, and results are read only
// after a frame has run.
TEST(LoadingPercentageText, IntegerPartOfTheFillTimesAHundred) {
    struct Case {
        float fill;
        const char* text;
    };
    // The fraction is cut off, not rounded: 0.456 gives 45.6 and shows 45%, and 0.999 still shows
    // 99%, so 100% is kept for a full bar.
    for (Case c : {Case{0.0f, "0%"}, Case{0.456f, "45%"}, Case{0.999f, "99%"}, Case{1.0f, "100%"}})
        EXPECT_EQ(LoadingPercentage::percentText(c.fill), c.text) << c.fill;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        installRenderer(engine, /*headless=*/true, 1280, 720);
        ui = &installUi(engine);
        startup_test::useEmptyScenes(engine, "MainMenu");
    }
    void TearDown() override {
        // Undone in reverse order of installation. This runs after each test, although only the
        // simulated ad test installs networks.
        ads::shutdownAds(engine);
        uninstallUi(engine);
        uninstallRenderer(engine);
    }
    // Press and release carry the same finger id and get a frame each, so the interface sees them
    // as two separate events. A tap therefore costs two frames of game time.
    void tap(Vec2 p) {
        ui->injectTouch(7, TouchPhase::Began, p);
        engine.frame(kDt);
        ui->injectTouch(7, TouchPhase::Ended, p);
        engine.frame(kDt);
    }
    static constexpr double kDt = 1.0 / 60.0;
    Engine engine;
    UiSystem* ui = nullptr;
};

TEST_F(OverlayTest, LoadingPercentageFollowsTheFillBar) {
    Object* canvas = engine.createObject("Canvas");
    Object* bar = engine.createObject("Bar");
    bar->setParent(canvas);
    auto* img = bar->addComponent<Image>();
    auto* txt = engine.createObject("Counter")->addComponent<Text>();
    auto* lp = engine.createObject("Percent")->addComponent<LoadingPercentage>();
    lp->fill = img;
    lp->counter = txt;
    img->fillAmount = 0.456f;
    // The counter changes when the component runs, so each new fill needs a frame before the text
    // is read.
    engine.frame(kDt);
    EXPECT_EQ(txt->text(), "45%");
    img->fillAmount = 1.0f;
    engine.frame(kDt);
    EXPECT_EQ(txt->text(), "100%");
}

TEST_F(OverlayTest, DemoStartButtonFadesToItsSceneInItsColour) {
    auto* demo = engine.createObject("Demo")->addComponent<DemoScript>();
    demo->scene = "SelectLevel";
    // This frame also shows that the button does not fire by itself: no fader exists until the
    // tap. The point (50, 15) has to lie inside the Start button.
    engine.frame(kDt);
    EXPECT_TRUE(engine.findAllOfType<Fader>().empty());
    tap({50, 15});
    auto faders = engine.findAllOfType<Fader>();
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_EQ(faders[0]->fadeScene, "SelectLevel");
    EXPECT_EQ(faders[0]->fadeColor, Color(1, 1, 1, 1));
    EXPECT_EQ(faders[0]->fadeDamp, 0.5f);
}

TEST_F(OverlayTest, TheFadeCoversTheWholeScreenWithItsOpacity) {
    Fader* f = Initiate::Fade("SelectLevel", Color(0, 0, 0, 1), 2.0f);
    // Twenty frames are a third of a second. Easing toward 1.1 at damp 2 gives about 1.1 * (1 -
    // e^-0.67) = 0.54, well clear of the 0.2 checked below and still short of full cover.
    for (int i = 0; i < 20; ++i) engine.frame(kDt);
    // The renderer clears its list after drawing; draw one more overlay pass by hand to look.
    Renderer* r = Renderer::of(engine);
    r->ui().clear();
    f->onOverlay();
    ASSERT_FALSE(r->ui().items().empty());
    const Draw2D& d = r->ui().items().back();
    EXPECT_EQ(d.rect.w, 1280);
    EXPECT_EQ(d.rect.h, 720);
    EXPECT_NEAR(d.color.a, f->alpha, 1e-6);
    EXPECT_GT(d.color.a, 0.2f);
}

TEST_F(OverlayTest, TheSimulatedAdClosesOnlyWhenThePlayerTapsItsCloseButton) {
    ads::SimConfig c;
    c.interstitial.loadSeconds = 0;
    c.showSeconds = 0.5;
    auto sim = ads::makeSimulatedAds(engine, c, /*headless=*/false);
    // The first two pointers share ownership of the whole simulator while pointing at one of its
    // members, so holding either network keeps all of it alive.
    ads::AdNetworks n{std::shared_ptr<ads::ObjectAdNetwork>(sim, &sim->primary),
                      std::shared_ptr<ads::UnitAdNetwork>(sim, &sim->second), sim};
    ads::installAdNetworks(engine, n);
    auto ad = sim->primary.createInterstitial("u");
    bool closed = false;
    ad->events.closed = [&] { closed = true; };
    ad->load();
    engine.frame(kDt);
    ad->show();
    // Sixty frames are one second, twice showSeconds, so an ad still on screen here shows that
    // time alone does not close it.
    for (int i = 0; i < 60; ++i) engine.frame(kDt);
    ASSERT_TRUE(sim->adOnScreen());
    DrawList2D scratch;
    Rect close;
    // Drawn into a throwaway list only to learn where the close button is; the tap below aims at
    // its centre.
    sim->draw(scratch, {1280, 720}, &close);
    ASSERT_GT(close.w, 0);
    tap({20, 700});  // anywhere else: nothing
    EXPECT_TRUE(sim->adOnScreen());
    EXPECT_TRUE(ui->overInterface({20, 700})) << "the placeholder keeps fingers from the game";
    tap({close.x + close.w / 2, close.y + close.h / 2});
    engine.frame(kDt);
    EXPECT_FALSE(sim->adOnScreen());
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace sl
