// [ui][touch] the joystick, the look pad and a hold button under several fingers at once, what
// they write for scripted drags, and desktop play through the same controls.
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "hud_fixture.h"

namespace sl::test {
namespace {

// Sends fingers, keys and mouse movement to the HUD's controls and reads the floats they write
// into the probe. Input is injected first and takes effect when frame() runs, so each check
// follows a frame unless it is about an immediate effect. The joystick's value lasts as long as
// the stick is held, while the look pad reports the movement of one frame and falls back to zero.
// The later tests cover a scroll view's dragging, reports and clipping, and the refusal of axis
// targets that cannot be bound when a scene is built.
TEST_F(HudTest, ThreeFingersDriveThreeControlsAtOnce) {
    touch(1, TouchPhase::Began, stickCentre);
    touch(2, TouchPhase::Began, lookSpot);
    touch(3, TouchPhase::Began, fireCentre);
    frame();
    touch(1, TouchPhase::Moved, stickCentre + Vec2(55, 0));
    touch(2, TouchPhase::Moved, lookSpot + Vec2(12, 0));
    frame();
    // Full deflection is 110 units from where the finger went down, so 55 gives 0.5.
    EXPECT_NEAR(gm->xValue, 0.5f, 1e-5);
    EXPECT_NEAR(gm->xLook, 12.0f, 1e-5);
    EXPECT_EQ(gm->downs, 1);
    EXPECT_EQ(comp<Joystick>("Stick")->pointerCount(), 1);
    EXPECT_EQ(comp<TouchPad>("Look")->pointerCount(), 1);

    touch(1, TouchPhase::Ended, stickCentre + Vec2(55, 0));
    touch(3, TouchPhase::Ended, fireCentre);
    touch(2, TouchPhase::Moved, lookSpot + Vec2(20, 0));
    frame();
    EXPECT_EQ(gm->xValue, 0.0f);  // released: recentred
    EXPECT_EQ(gm->ups, 1);
    // The pad measures from the finger's last position, 12, not from where it began: 20 - 12 = 8.
    EXPECT_NEAR(gm->xLook, 8.0f, 1e-5);  // the look finger carries on alone
}

TEST_F(HudTest, JoystickDeflectionFollowsAScriptedDrag) {
    struct {
        Vec2 to;
        // Deflection is the offset divided by 110, limited to length 1, with y turned over because
        // screen y runs downwards. (-300, 300) is far past the rim, so only its direction remains,
        // about 0.707 on each axis.
        Vec2 expected;
    } cases[] = {
        {{55, 0}, {0.5f, 0}},
        {{0, -110}, {0, 1}},  // up the screen is forward
        {{0, 330}, {0, -1}},  // past the rim: clamped to full deflection
        {{-300, 300}, {-0.70710678f, -0.70710678f}},
    };
    auto* thumb = obj("Stick/Thumb")->getComponent<UiRect>();
    for (auto& c : cases) {
        touch(1, TouchPhase::Began, stickCentre);
        frame();
        // The finger arrives in four equal moves. The result depends on its offset from the start,
        // so the last move alone decides the expected value.
        for (int i = 1; i <= 4; ++i) {
            touch(1, TouchPhase::Moved, stickCentre + c.to * (i / 4.0f));
            frame();
        }
        EXPECT_NEAR(gm->xValue, c.expected.x, 1e-4) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(gm->yValue, c.expected.y, 1e-4) << c.to.x << "," << c.to.y;
        // The thumb follows the limited deflection, not the finger, and so never leaves the
        // 110-unit rim. Its y has the opposite sign to the value, as offsets run down the screen.
        EXPECT_NEAR(thumb->offset.x, c.expected.x * 110, 1e-3);
        EXPECT_NEAR(thumb->offset.y, -c.expected.y * 110, 1e-3);
        touch(1, TouchPhase::Ended, stickCentre + c.to);
        frame();
        EXPECT_EQ(gm->xValue, 0.0f);
        EXPECT_EQ(gm->yValue, 0.0f);
        EXPECT_EQ(thumb->offset, Vec2(0));
    }
}

TEST_F(HudTest, TouchPadWritesEachFramesMovementAndClearsWhenTheFingerStops) {
    touch(2, TouchPhase::Began, lookSpot);
    frame();
    EXPECT_EQ(gm->xLook, 0.0f);
    touch(2, TouchPhase::Moved, lookSpot + Vec2(10, -6));
    frame();
    EXPECT_NEAR(gm->xLook, 10, 1e-5);
    EXPECT_NEAR(gm->yLook, 6, 1e-5);  // up the screen is positive
    frame();                          // the finger rests
    EXPECT_EQ(gm->xLook, 0.0f);
    EXPECT_EQ(gm->yLook, 0.0f);
    // Leaving the pad gives no look movement, but the finger still belongs to the pad and its
    // position is still followed.
    touch(2, TouchPhase::Moved, {900, 300});  // off the pad (its left edge is 960)
    frame();
    EXPECT_EQ(gm->xLook, 0.0f);
    touch(2, TouchPhase::Moved, {1000, 300});  // back on it
    frame();
    // The movement is counted from the last position outside the pad: 1000 - 900 = 100. Nothing
    // from the step that left the pad is added.
    EXPECT_NEAR(gm->xLook, 100, 1e-5);
    touch(2, TouchPhase::Ended, {1000, 300});
    frame();
    EXPECT_EQ(gm->xLook, 0.0f);
}

TEST_F(HudTest, TouchPadResolutionIndependentModeAndDisabledAxes) {
    auto* pad = comp<TouchPad>("Look");
    pad->resolutionIndependent = true;
    touch(2, TouchPhase::Began, lookSpot);
    frame();
    touch(2, TouchPhase::Moved, lookSpot + Vec2(96, -54));
    frame();
    // In this mode movement is a share of the screen times 500, so 96 of 1920 and 54 of 1080 both
    // come to 25.
    EXPECT_NEAR(gm->xLook, 96.0f / 1920 * 500, 1e-4);
    EXPECT_NEAR(gm->yLook, 54.0f / 1080 * 500, 1e-4);
    pad->vertical = false;
    touch(2, TouchPhase::Moved, lookSpot + Vec2(106, -64));
    frame();
    // Only the 10 units since the last frame count: 10 / 1920 * 500 is about 2.6. The vertical
    // axis reads zero although the finger moved on it too.
    EXPECT_NEAR(gm->xLook, 10.0f / 1920 * 500, 1e-4);
    EXPECT_EQ(gm->yLook, 0.0f);
    obj("Look")->setActive(false);  // switched off mid-drag: the look stops
    // No frame runs after the pad is switched off, so the value must be cleared by the
    // deactivation itself.
    EXPECT_EQ(gm->xLook, 0.0f);
}

TEST_F(HudTest, KeysDeflectTheJoystickAndACapturedMouseLooks) {
    input->injectKey(Key::D, true);  // "Horizontal" positive
    // Half a second is allowed for the key to take effect, and the check asks only for more than
    // half deflection. After the release, a full second is allowed for the return to exactly zero.
    frame(30);
    EXPECT_GT(gm->xValue, 0.5f);
    EXPECT_EQ(gm->yValue, 0.0f);
    input->injectKey(Key::D, false);
    frame(60);
    EXPECT_EQ(gm->xValue, 0.0f);

    // The first move gives the mouse a known position, so that the next one is a real movement of
    // (20, -10) with the cursor free.
    input->injectMouseMove({500, 500});
    frame();
    input->injectMouseMove({520, 490});
    frame();
    EXPECT_EQ(gm->xLook, 0.0f);  // a free cursor is just a cursor
    ui->setCursorCaptured(true);
    input->injectMouseMove({540, 480});
    frame();
    // Once captured, the mouse feeds the look pad with no button or finger down: 540 - 520 = 20
    // across, and 490 - 480 = 10 upwards.
    EXPECT_NEAR(gm->xLook, 20, 1e-5);
    EXPECT_NEAR(gm->yLook, 10, 1e-5);
    frame();
    EXPECT_EQ(gm->xLook, 0.0f);
}

TEST_F(UiTest, ScrollViewDragsItsContentAndTellsListeners) {
    Object* root = build(R"({"name": "Scope", "children": [
        {"name": "GameManager", "components": [{"type": "UiProbe"}]},
        {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
          {"name": "Strip", "components": [
             {"type": "UiRect", "size": [200, 400]}, {"type": "Image"},
             {"type": "ScrollView", "onValueChanged": [{"target": "Scope/GameManager", "call": "UiProbe.Scrolled"}]}],
           "children": [{"name": "Content", "components": [
             {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [200, 1200]},
             {"type": "Image", "raycastTarget": false}]}]}]}]})");
    frame();
    auto* view = root->findChild("HUD/Strip")->getComponent<ScrollView>();
    auto* content = root->findChild("HUD/Strip/Content")->getComponent<UiRect>();
    std::vector<Vec2> heard;
    // A change must reach both this listener and the call bound in the scene text; the test counts
    // them separately.
    view->addListener(*root->findChild("GameManager")->getComponent<UiProbe>(), [&](Vec2 v) { heard.push_back(v); });

    // Normalized y is 1 at the top of the content and 0 at the bottom. The 400-unit view is
    // centred on the screen, so its top is at 540 - 200 = 340.
    EXPECT_EQ(view->normalizedPosition, Vec2(0, 1));
    EXPECT_NEAR(content->screenRect().y, 340, 1e-3);  // the top of the content shows
    drag(1, {960, 700}, {960, 500}, 2);               // 200 px up: a quarter of the 800 px range
    EXPECT_NEAR(view->normalizedPosition.y, 0.75f, 1e-5);
    // The drag has changed the position; laying out again brings the content's screen rect up to
    // date before it is read.
    ui->layout();
    EXPECT_NEAR(content->screenRect().y, 340 - 200, 1e-3);
    // The drag moves in two steps and each one changes the position, so there are two reports.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard.back().y, 0.75f, 1e-5);
    EXPECT_EQ(probe("Scope/GameManager")->scrolls, 2);

    view->setNormalizedPosition({0, -3});  // clamped, and heard once
    // The -3 is limited to 0, which still differs from 0.75 and so makes the third report. Setting
    // 0 again changes nothing.
    EXPECT_EQ(view->normalizedPosition, Vec2(0, 0));
    view->setNormalizedPosition({0, 0});  // no change: nobody told
    EXPECT_EQ(heard.size(), 3u);

    // What the content draws is clipped to the view.
    ui->lateFrame(engine);
    // The content's draw is recognised by its full height of 1200: the rect is left uncut and the
    // clip carries the view's 200 x 400.
    bool clipped = false;
    for (const Draw2D& d : renderer->ui().items())
        if (d.rect.h == 1200) clipped = d.clip.w == 200 && d.clip.h == 400;
    EXPECT_TRUE(clipped);
}

struct BadField {
    // This is raw JSON pasted in as the value of xAxis, which lets one case pass a plain string
    // where an object is wanted.
    const char* field;
    const char* expected;
};

class UiBadFieldTest : public UiTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(UiBadFieldTest, ABadAxisTargetIsRefusedWithTheReason) {
    const std::string json = std::string(R"({"name": "S", "children": [
        {"name": "GameManager", "components": [{"type": "UiProbe"}]},
        {"name": "Stick", "components": [{"type": "Joystick", "xAxis": )") +
                             GetParam().field + "}]}]}";
    std::string error;
    // One axis that cannot be bound fails the whole build: no object comes back, and the error
    // names the field as well as the reason.
    EXPECT_EQ(buildFromText(engine, json, error), nullptr);
    EXPECT_NE(error.find("xAxis"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The cases differ in which part of the reference fails. UiProbe.count is found but has the wrong
// type, while S/Stick is a real object that lacks the named component.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiBadFieldTest,
    ::testing::Values(BadField{R"({"ref": "S/GameManager", "field": "UiProbe.count"})", "not a float"},
                      BadField{R"({"ref": "S/GameManager", "field": "UiProbe.speed"})", "no field 'speed'"},
                      BadField{R"({"ref": "S/GameManager", "field": "Nope.xValue"})", "no component class 'Nope'"},
                      BadField{R"({"ref": "S/GameManager", "field": "xValue"})", "Class.field"},
                      BadField{R"({"ref": "S/Stick", "field": "UiProbe.xValue"})", "has no UiProbe"},
                      BadField{R"("GameManager.xValue")", "expected a field reference"}));

}  // namespace
}  // namespace sl::test
