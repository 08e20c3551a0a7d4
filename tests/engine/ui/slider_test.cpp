// [ui][slider] The settings widgets: a slider follows a finger (or the mouse) across its track,
// clamps and snaps, steps with the arrow keys while focused without losing the focus, and
// reports each change once; a toggle flips on a tap and on the submit key and shows its state.
#include "engine/ui/slider.h"
#include "engine/ui/focus_nav.h"
#include "engine/ui/layout.h"
#include "ui_fixture.h"

#include <limits>

namespace sl::test {
namespace {

// Drives a slider and a toggle with fingers, keys and direct calls, and checks their state, the
// child objects that show it and the reports they send. Both widgets are bound to one probe:
// slider changes raise its scroll count and toggle taps its click count. SetUp() builds a fresh
// scene for each test and keeps pointers to the two widgets. Setting a value from code differs
// from using the widget, as the caller can change what is shown without a report.
class SliderTest : public UiTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to call it first; building the scene
        // depends on what the base prepares.
        UiTest::SetUp();
        // A 600-unit slider from x 660 to 1260 (on a 1920 x 1080 screen), 0..10 in steps of 1,
        // and a toggle under it.
        root = build(R"({"name": "Scene", "children": [
            {"name": "Probe", "components": [{"type": "UiProbe"}]},
            {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
              {"name": "Volume", "components": [
                {"type": "UiRect", "size": [600, 80], "offset": [0, -100]}, {"type": "Image"},
                {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5, "step": 1,
                 "fill": {"ref": "Scene/Screen/Volume/Fill"}, "handle": {"ref": "Scene/Screen/Volume/Handle"},
                 "onValueChanged": [{"target": "Scene/Probe", "call": "UiProbe.Scrolled"}]}],
               "children": [
                 {"name": "Fill", "components": [{"type": "UiRect"}, {"type": "Image", "raycastTarget": false}]},
                 {"name": "Handle", "components": [{"type": "UiRect", "size": [40, 80]},
                                                   {"type": "Image", "raycastTarget": false}]}]},
              {"name": "Invert", "components": [
                {"type": "UiRect", "size": [200, 80], "offset": [0, 100]}, {"type": "Image"},
                {"type": "Toggle", "on": {"ref": "Scene/Screen/Invert/On"}, "off": {"ref": "Scene/Screen/Invert/Off"},
                 "onClick": [{"target": "Scene/Probe", "call": "UiProbe.Clicked"}]}],
               "children": [{"name": "On", "components": [{"type": "UiRect"}]},
                            {"name": "Off", "components": [{"type": "UiRect"}]}]}]}]})");
        frame();
        slider = engine.find("Scene/Screen/Volume")->getComponent<Slider>();
        toggle = engine.find("Scene/Screen/Invert")->getComponent<Toggle>();
    }
    // The press and the release each get a frame of their own, so calling this twice with one key
    // counts as two separate presses.
    void key(Key k) {
        input->injectKey(k, true);
        frame();
        input->injectKey(k, false);
        frame();
    }
    UiProbe& p() { return *probe("Scene/Probe"); }
    Object* root = nullptr;
    Slider* slider = nullptr;
    Toggle* toggle = nullptr;
};

TEST_F(SliderTest, AFingerSetsTheValueUnderItAndTheDragFollowsPastTheEnds) {
    // The slider is offset 100 up from the screen's middle: 540 - 100 = 440. The toggle, offset
    // 100 down, is at 640 for the same reason.
    const float y = 440;  // the slider's middle
    // The expected value is (x - 660) / 600 * 10, held to 0..10: x 1200 gives 9, while 1500 and
    // 100 lie past the ends and give 10 and 0.
    const struct {
        float x;
        float value;
    } cases[] = {{660, 0}, {960, 5}, {1200, 9}, {1260, 10}, {1500, 10}, {100, 0}};
    for (const auto& c : cases) {
        // Each drag starts on the slider, so it keeps the finger even when the end point is far
        // outside its rect.
        drag(1, {960, y}, {c.x, y}, 4);
        EXPECT_FLOAT_EQ(slider->value, c.value) << "finger lifted at x " << c.x;
    }
}

TEST_F(SliderTest, TheHandleAndFillShowTheValue) {
    drag(1, {960, 440}, {1110, 440}, 2);  // three quarters along: 7.5 snaps to 8
    EXPECT_FLOAT_EQ(slider->value, 8);
    frame();
    UiRect* fill = engine.find("Scene/Screen/Volume/Fill")->getComponent<UiRect>();
    UiRect* handle = engine.find("Scene/Screen/Volume/Handle")->getComponent<UiRect>();
    // A value of 8 out of 10 fills 0.8 * 600 = 480 units. The handle is compared by its centre,
    // which belongs at 660 + 480 = 1140.
    EXPECT_NEAR(fill->screenRect().w, 0.8f * 600, 1.0f);
    EXPECT_NEAR(handle->screenRect().x + handle->screenRect().w / 2, 660 + 0.8f * 600, 1.0f);
}

TEST_F(SliderTest, ChangesAreReportedOnceAndOnlyWhenTheValueMoves) {
    // Counting from here keeps the test independent of reports sent while the scene was set up.
    const int before = p().scrolls;
    slider->setValue(5);  // unchanged
    EXPECT_EQ(p().scrolls, before);
    // 7.4 snaps to the nearest step, 7, which differs from 5 and so is reported once.
    slider->setValue(7.4f);
    EXPECT_FLOAT_EQ(slider->value, 7);
    EXPECT_EQ(p().scrolls, before + 1);
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->value, 0) << "a value that is not a number falls to the low end";
    slider->setValue(3, false);
    // The second report came from the fall from 7 to 0 above. Passing false moved the value to 3
    // without adding a third.
    EXPECT_EQ(p().scrolls, before + 2) << "a screen showing stored state does not report it back";
}

TEST_F(SliderTest, ArrowKeysStepTheFocusedSliderAndUpDownStillMoveTheFocus) {
    // Which widget has the focus at the start is not assumed; Up is pressed until the slider, the
    // upper of the two, is reached.
    ASSERT_TRUE(ui->focus().active());
    while (ui->focus().focused() != slider) key(Key::Up);
    key(Key::Right);
    key(Key::Right);
    // Each press moves one step of 1, so two presses take the value from 5 to 7.
    EXPECT_FLOAT_EQ(slider->value, 7);
    EXPECT_EQ(ui->focus().focused(), slider) << "left and right belong to the slider";
    key(Key::Left);
    EXPECT_FLOAT_EQ(slider->value, 6);
    key(Key::Down);
    EXPECT_EQ(ui->focus().focused(), toggle);
    key(Key::Enter);
    EXPECT_TRUE(toggle->isOn) << "the submit key flips the focused toggle";
}

TEST_F(SliderTest, AToggleFlipsOnEachTapShowsItsStateAndReportsAfterFlipping) {
    Object* on = root->findChild("Screen/Invert/On");
    Object* off = root->findChild("Screen/Invert/Off");
    // The scene text gives neither child a state, so it is the toggle that has hidden one and left
    // the other showing by now.
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    tap({960, 640});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_EQ(p().clicks, 1);
    tap({960, 640});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(p().clicks, 2);
    // setOn() switches the two children at once, with no frame in between, and calls nothing on
    // the probe.
    toggle->setOn(true);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_EQ(p().clicks, 2) << "showing a stored state is not a tap";
}

}  // namespace
}  // namespace sl::test
