// The one-game promotion against a loopback server: the online check, the own-id fallback pair,
// the icon, the panel, the store link and the pulse.
#include "game/monetization/CrossPromo.h"
#include "game/monetization/CrossPromotion.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/game/frontend/promo_fixture.h"

#include <algorithm>

namespace sl {
namespace {

class CrossPromotionTest : public testing::PromoWorld {
protected:
    void SetUp() override {
        PromoWorld::SetUp();
        serveDefaults();
    }
    // The two pairs differ in picture size, 4x4 and 8x8, so pictureSize() tells which one the
    // component took. Calling this again undoes whatever a test case replaced.
    void serveDefaults() {
        serve(CrossPromotion::kIdPath, "com.other.game\n");
        serve(CrossPromotion::kPicturePath, testing::solidPng(4, 4, 255, 0, 0));
        serve(CrossPromotion::kFallbackIdPath, "com.second.game");
        serve(CrossPromotion::kFallbackPicturePath, testing::solidPng(8, 8, 0, 255, 0));
    }

    // The scene parts are assigned after addComponent but before any frame runs, so the component
    // has them when it first updates. Each call builds a new set and points cp at the new
    // component.
    CrossPromotion* make(bool testingMode) {
        Object* o = engine.createObject("CrossPromotion");
        Object* container = engine.createObject("Container");
        Object* icon = engine.createObject("Icon");
        Object* panel = engine.createObject("Panel");
        Object* panelIcon = engine.createObject("PanelIcon");
        icon->addComponent<Image>();
        icon->addComponent<Button>();
        panelIcon->addComponent<Image>();
        // With the icon under the container there are two switches: hideCPIcon turns the container
        // off, while the icon's own flag says whether there is a picture. The player sees the icon
        // only with both on.
        icon->setParent(container, false);
        icon->setActive(false);
        panel->setActive(false);
        cp = o->addComponent<CrossPromotion>();
        cp->testingMode = testingMode;
        cp->cpImageContainer = container;
        cp->cpImage = icon;
        cp->interstitialBG = panel;
        cp->interstitialIcon = panelIcon;
        return cp;
    }

    // Waits for the check and the downloads to settle.
    void settle() {
        // idle() is also true before the first request goes out, so some frames run first. The
        // frames after the wait let the component act on the last answer.
        pumpFor(0.05);
        pumpUntil([&] { return idle(); });
        pumpFor(0.05);
    }

    Vec2 pictureSize() const { return Renderer::of(engine)->textureSize(cp->picture()); }

    CrossPromotion* cp = nullptr;
};

TEST_F(CrossPromotionTest, TestingModeKeepsItInert) {
    make(true);
    settle();
    EXPECT_FALSE(cp->connectedToNetwork);
    EXPECT_FALSE(cp->imageAvailable);
    // Even an explicit request to show must not bring up an icon that has no picture.
    cp->showCPIcon();
    EXPECT_TRUE(cp->cpImageContainer->activeSelf()) << "left as the scene had it";
    EXPECT_FALSE(cp->cpImage->activeSelf());
}

TEST_F(CrossPromotionTest, OnlineItShowsThePromotedGameAndOpensItsStorePage) {
    make(false);
    settle();
    EXPECT_TRUE(cp->connectedToNetwork);
    ASSERT_TRUE(cp->imageAvailable);
    EXPECT_EQ(cp->gameId, "com.other.game");
    EXPECT_EQ(pictureSize(), Vec2(4, 4));
    EXPECT_TRUE(cp->cpImage->activeSelf());
    EXPECT_EQ(promo::pictureOf(cp->interstitialIcon.get()), cp->picture());
    EXPECT_EQ(promo::pictureOf(cp->cpImage.get()), cp->picture());

    cp->cpImage->getComponent<Button>()->click();  // a tap on the icon opens the store too
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.other.game"}));
    // Cleared so that the panel's tap below has to produce its own single link.
    opened.clear();

    cp->showCPInterstatial();
    EXPECT_TRUE(cp->interstitialBG->activeSelf());
    cp->buttonClicked();
    EXPECT_FALSE(cp->interstitialBG->activeSelf());
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.other.game"}));

    cp->hideCPIcon();
    EXPECT_FALSE(cp->cpImageContainer->activeSelf());
    cp->showCPIcon();
    EXPECT_TRUE(cp->cpImageContainer->activeSelf());
}

TEST_F(CrossPromotionTest, OurOwnIdSwitchesToTheSecondGameAndPicture) {
    serve(CrossPromotion::kIdPath, kSelf);
    make(false);
    settle();
    // The id and the picture come from separate paths, so both are checked: switching only one
    // would advertise one game and open another.
    EXPECT_EQ(cp->gameId, "com.second.game");
    EXPECT_EQ(pictureSize(), Vec2(8, 8));
}

TEST_F(CrossPromotionTest, NothingHappensWhenTheCheckFails) {
    PromoSettings s = promoSettings("");
    // Only the reachability check is pointed at a closed port; the feed still has good answers. An
    // empty gameId therefore shows that the check holds back the fetches.
    s.reachPort = testing::closedPort();
    setPromoSettings(s);
    make(false);
    settle();
    EXPECT_FALSE(cp->connectedToNetwork);
    EXPECT_FALSE(cp->imageAvailable);
    EXPECT_TRUE(cp->gameId.empty());
}

TEST_F(CrossPromotionTest, BadAnswersLeaveTheIconUnavailable) {
    struct Case {
        const char* what;
        const char* path;
        std::string body;
        const char* logged;
        bool opensStore;  // a good id with a bad picture still knows where to send the player
    };
    // A null path means that the id file is removed instead of replaced.
    const Case cases[] = {
        {"id missing", nullptr, "", "Error .. ", false},
        {"id that is no store id", CrossPromotion::kIdPath, "market://evil?x y", "is not a store id", false},
        {"picture that is no picture", CrossPromotion::kPicturePath, "<html>", "picture not used", true},
    };
    for (const Case& c : cases) {
        log::Capture logs;
        // Puts back the file that the previous case broke, so each case has a single fault.
        serveDefaults();
        opened.clear();
        if (c.path) serve(c.path, c.body);
        else files.erase(CrossPromotion::kIdPath);
        make(false);
        settle();
        EXPECT_FALSE(cp->imageAvailable) << c.what;
        EXPECT_FALSE(cp->cpImage->activeSelf()) << c.what;
        EXPECT_TRUE(logs.contains(c.logged)) << c.what;
        cp->showCPIcon();
        // A tap opens the store if an id is known, picture or not. The first two cases have no id
        // and open no page; the third opens one.
        cp->buttonClicked();
        EXPECT_FALSE(cp->cpImageContainer->activeSelf() && cp->cpImage->activeSelf()) << c.what;
        EXPECT_EQ(opened.size(), c.opensStore ? 1u : 0u) << c.what;
        // Only the component's object is destroyed. The container, icon and panel of this case
        // stay in the engine, and the next make() builds others.
        engine.destroyImmediate(&cp->object());
        engine.frame(0.01);
    }
}

TEST_F(CrossPromotionTest, TheIconPulsesBetweenEightyFiveAndOneHundredPercent) {
    make(false);
    settle();
    ASSERT_TRUE(cp->imageAvailable);
    // Both starting values lie outside the pulse, so the first frame replaces them.
    float lo = 2, hi = 0;
    // 300 frames of a sixtieth are five seconds, which must cover both ends of the pulse.
    for (int k = 0; k < 300; ++k) {
        engine.frame(1.0 / 60.0);
        const float s = cp->cpImageContainer->localScale().x;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    // Frames sample the pulse at intervals and may miss its exact ends, hence the tolerance.
    EXPECT_NEAR(lo, 0.85f, 0.003f);
    EXPECT_NEAR(hi, 1.0f, 0.003f);
}

}  // namespace
}  // namespace sl
