// [ui][pointer] hit-testing, blocking, buttons, keys and the overlay's buttons.
#include "engine/ui/overlay.h"
#include "hud_fixture.h"

namespace sl::test {
namespace {

TEST_F(HudTest, TheTopMostWidgetUnderAFingerTakesIt) {
    struct {
        Vec2 at;
        const char* expected;  // object whose control gets the finger; null: none
    } cases[] = {
        {{1740, 900}, "Fire"},  // the fire button lies over the look pad and wins
        {{1400, 300}, "Look"}, {{260, 820}, "Stick"},
        {{960, 80}, "Pause"},   // the label on it lets the finger through to the button
        {{300, 200}, nullptr},  // empty screen
    };
    for (auto& c : cases) {
        PointerTarget* t = ui->targetAt(c.at);
        if (!c.expected) {
            EXPECT_EQ(t, nullptr) << c.at.x << "," << c.at.y;
        } else {
            ASSERT_NE(t, nullptr) << c.expected;
            EXPECT_EQ(t->object().name(), c.expected);
        }
    }
}

TEST_F(HudTest, APanelInFrontBlocksTheControlsBehindIt) {
    obj("Popup")->setActive(true);
    frame();
    EXPECT_EQ(ui->targetAt(fireCentre), nullptr);
    EXPECT_EQ(ui->topObjectAt(fireCentre), obj("Popup"));
    tap(pauseCentre);
    tap(fireCentre, 2);
    EXPECT_EQ(gm->clicks, 0);
    EXPECT_EQ(gm->downs, 0);

    obj("Popup")->setActive(false);
    frame();
    tap(pauseCentre);
    EXPECT_EQ(gm->clicks, 1);
}

TEST_F(HudTest, AButtonThatCannotBePressedStillCoversWhatIsBehind) {
    comp<Button>("Pause")->interactable = false;
    frame();
    EXPECT_EQ(ui->targetAt(pauseCentre), nullptr);
    EXPECT_NE(ui->topObjectAt(pauseCentre), nullptr);
    tap(pauseCentre);
    EXPECT_EQ(gm->clicks, 0);
}

TEST_F(HudTest, AClickNeedsTheFingerToLiftOverTheButton) {
    tap(pauseCentre);
    EXPECT_EQ(gm->clicks, 1);

    touch(1, TouchPhase::Began, pauseCentre);
    frame();
    EXPECT_TRUE(comp<Button>("Pause")->pressed());
    touch(1, TouchPhase::Moved, {500, 500});  // slid off
    frame();
    touch(1, TouchPhase::Ended, {500, 500});
    frame();
    EXPECT_EQ(gm->clicks, 1);
    EXPECT_FALSE(comp<Button>("Pause")->pressed());
}

TEST_F(HudTest, HoldButtonPressesOnceForTwoFingersAndReleasesWithTheLast) {
    touch(1, TouchPhase::Began, fireCentre);
    frame();
    touch(2, TouchPhase::Began, fireCentre + Vec2(30, 30));
    frame();
    EXPECT_EQ(gm->downs, 1);
    touch(1, TouchPhase::Ended, fireCentre);
    frame();
    EXPECT_EQ(gm->ups, 0);
    touch(2, TouchPhase::Ended, fireCentre);
    frame();
    EXPECT_EQ(gm->ups, 1);
    EXPECT_EQ(gm->clicks, 0);  // a hold button has no click
}

TEST_F(HudTest, AControlHiddenUnderAFingerLetsGo) {
    touch(1, TouchPhase::Began, fireCentre);
    frame();
    EXPECT_EQ(gm->downs, 1);
    obj("Fire")->setActive(false);
    frame();
    EXPECT_EQ(gm->ups, 1);
    touch(1, TouchPhase::Ended, fireCentre);
    frame();
    EXPECT_EQ(gm->ups, 1);
}

TEST_F(HudTest, NamedKeysPressTheOnScreenButton) {
    input->injectKey(Key::P, true);  // "Pause Menu" in the bindings file
    frame();
    EXPECT_TRUE(comp<Button>("Pause")->pressed());
    EXPECT_EQ(gm->clicks, 0);
    input->injectKey(Key::P, false);
    frame();
    EXPECT_EQ(gm->clicks, 1);
    EXPECT_FALSE(comp<Button>("Pause")->pressed());

    obj("Pause")->setActive(false);  // a hidden button is not pressed by its key
    frame();
    input->injectKey(Key::P, true);
    frame();
    input->injectKey(Key::P, false);
    frame();
    EXPECT_EQ(gm->clicks, 1);
}

class OverlayProbe : public Component {
    SL_COMPONENT(OverlayProbe)
public:
    static void describe(Describe<OverlayProbe>&) {}
    int taps = 0;
    void onOverlay() override {
        Overlay::rect(Overlay::screen(), {0, 0, 0, 0.25f});
        if (Overlay::button({900, 20, 120, 120}, "Start")) ++taps;
    }
};

TEST_F(HudTest, OverlayButtonsTapAndCoverTheWidgets) {
    auto* o = engine.createObject("Overlay")->addComponent<OverlayProbe>();
    frame();  // the first pass places the overlay's button
    tap(pauseCentre);
    EXPECT_EQ(o->taps, 1);
    EXPECT_EQ(gm->clicks, 0);  // the pause button lies under it
    EXPECT_TRUE(ui->overlayCovers(pauseCentre));
    EXPECT_TRUE(ui->overInterface(pauseCentre));

    // The overlay draws above every widget: its full-screen tint comes after the HUD's draws.
    ui->lateFrame(engine);
    const auto& items = renderer->ui().items();
    bool tintSeen = false, hudAfterTint = false;
    for (const Draw2D& d : items) {
        if (d.rect.w == 1920 && d.rect.h == 1080 && d.color.a == 0.25f)
            tintSeen = true;
        else if (tintSeen && d.texture == 0 && d.rect.w == 200)
            hudAfterTint = true;
    }
    EXPECT_TRUE(tintSeen);
    EXPECT_FALSE(hudAfterTint);
}

}  // namespace
}  // namespace sl::test
