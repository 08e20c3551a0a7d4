// [input] per-frame key, touch, mouse and pad state; named buttons and axes from bindings.
#include "engine/core/log.h"
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sl {
namespace {

// Feeds Input through its inject calls and checks what it reports frame by frame. Injected events
// wait until the next engine frame, when Input, running as an engine system, turns them into the
// state that the key, button, axis and touch queries read; tests therefore inject, step and then
// look. The fixture uses a small inline set of bindings, so the expected numbers do not depend on
// the shipped file. The tests outside the fixture cover key names, parse errors, the shipped
// bindings and installation.
constexpr double kFrame = 1.0 / 60.0;

// The numbers are chosen to tell the settings apart: Horizontal rises to full in 1/4 s
// (sensitivity 4) but falls back in 1/2 s (gravity 2). Crouch has three controls so that
// overlapping presses can be tested.
const char* kBindings = R"({
  "buttons": {
    "Crouch": ["C", "Left Ctrl", "Pad B"],
    "Throw Object": ["Mouse Right"],
    "Select Weapon 1": ["1"]
  },
  "axes": {
    "Horizontal": { "negative": ["A"], "positive": ["D"], "gravity": 2, "sensitivity": 4, "snap": true },
    "Mouse Scroll Wheel": { "motion": "Mouse Wheel", "scale": 0.1 },
    "Joystick Look X": { "motion": "Pad Right X", "dead": 0.1 },
    "Xbox Dpad X": { "motion": "Pad Dpad X" }
  }
})";

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.addSystem(&input);
        InputBindings b;
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // bindings.
        ASSERT_TRUE(InputBindings::parse(kBindings, "bindings.json", b, error)) << error;
        input.setBindings(std::move(b));
    }
    // The engine was given a pointer to a member of this fixture, and input is destroyed before
    // engine, so it must be unregistered first.
    void TearDown() override { engine.removeSystem(&input); }
    void step(int n = 1) { engine.runFrames(n, kFrame); }

    Engine engine;
    Input input;
};

TEST_F(InputTest, KeyDownHeldUpAcrossFrames) {
    input.injectKey(Key::C, true);
    step();
    EXPECT_TRUE(input.key(Key::C));
    EXPECT_TRUE(input.keyDown(Key::C));
    EXPECT_FALSE(input.keyUp(Key::C));
    step();
    // The same key looked up by name, in lower case although the bindings write it as "C".
    EXPECT_TRUE(input.key("c"));
    EXPECT_FALSE(input.keyDown(Key::C)) << "down lasts one frame";
    input.injectKey(Key::C, false);
    step();
    EXPECT_FALSE(input.key(Key::C));
    EXPECT_TRUE(input.keyUp(Key::C));
    step();
    EXPECT_FALSE(input.keyUp(Key::C));
}

TEST_F(InputTest, PressAndReleaseBetweenFramesStillSeen) {
    // Both changes arrive before a frame runs. Comparing the held state of two frames would miss
    // the tap, as the key is up in both, so the press and the release must each be recorded.
    input.injectKey(Key::Escape, true);
    input.injectKey(Key::Escape, false);
    step();
    EXPECT_TRUE(input.keyDown(Key::Escape));
    EXPECT_TRUE(input.backDown());
    EXPECT_TRUE(input.keyUp(Key::Escape));
    EXPECT_FALSE(input.key(Key::Escape));
}

TEST_F(InputTest, NamedButtonsFollowAnyBoundControl) {
    input.injectKey(Key::LeftCtrl, true);
    step();
    EXPECT_TRUE(input.button("Crouch"));
    EXPECT_TRUE(input.buttonDown("Crouch"));
    // A second control of an already held button is not a new press, and releasing one of two
    // held controls does not release the button.
    input.injectPadButton(PadButton::B, true);
    step();
    EXPECT_FALSE(input.buttonDown("Crouch"));
    input.injectKey(Key::LeftCtrl, false);
    step();
    EXPECT_TRUE(input.button("Crouch"));
    EXPECT_FALSE(input.buttonUp("Crouch"));
    input.injectPadButton(PadButton::B, false);
    step();
    EXPECT_FALSE(input.button("Crouch"));
    EXPECT_TRUE(input.buttonUp("Crouch"));

    input.injectMouseButton(MouseButton::Right, true);
    step();
    EXPECT_TRUE(input.buttonDown("Throw Object"));
}

TEST_F(InputTest, UnknownNamesReadNeutralAndLogOnce) {
    // Must exist before the queries below, since it can only count messages logged while it is
    // capturing.
    log::Capture cap;
    EXPECT_FALSE(input.button("No Such Button"));
    EXPECT_FALSE(input.buttonDown("No Such Button"));
    EXPECT_EQ(input.axis("No Such Axis"), 0.0f);
    // Two queries used this name but only one message is expected, so code that polls a wrong name
    // each frame does not flood the log.
    EXPECT_EQ(cap.count("no button named 'No Such Button'"), 1u);
    EXPECT_EQ(cap.count("no axis named 'No Such Axis'"), 1u);
}

TEST_F(InputTest, ButtonAxisRampsBySensitivityAndGravity) {
    input.injectKey(Key::D, true);
    step();
    // sensitivity 4 per second: one 1/60 s frame moves 4/60.
    EXPECT_NEAR(input.axis("Horizontal"), 4.0 / 60.0, 1e-5);
    EXPECT_EQ(input.axisRaw("Horizontal"), 1.0f);
    // Fifteen frames in all, and 15 * 4/60 is exactly 1.
    step(14);
    EXPECT_NEAR(input.axis("Horizontal"), 1.0, 1e-5) << "reaches full value after 1/4 s";
    // Five more frames would add another 1/3, so this shows the value being clamped at 1.
    step(5);
    EXPECT_EQ(input.axis("Horizontal"), 1.0f) << "and stays there";

    input.injectKey(Key::D, false);
    // 15 frames * 2/60 takes 0.5 off the full value of 1.
    step(15);
    EXPECT_NEAR(input.axis("Horizontal"), 0.5, 1e-4) << "gravity 2 per second falls back to 0";

    // Snap: reversing jumps through zero instead of ramping down first.
    input.injectKey(Key::A, true);
    step();
    // The axis stood at 0.5 when A went down. Without snap it would now read 0.5 - 4/60, about
    // 0.43; with it the ramp restarts from 0.
    EXPECT_NEAR(input.axis("Horizontal"), -4.0 / 60.0, 1e-5);
    EXPECT_EQ(input.axisRaw("Horizontal"), -1.0f);
}

TEST_F(InputTest, AnalogueAxesScaleAndDeadZone) {
    // Two wheel steps times the scale of 0.1 give 0.2.
    input.injectWheel(2);
    input.injectPadAxis(PadAxis::RightX, 0.05f);
    step();
    EXPECT_NEAR(input.axis("Mouse Scroll Wheel"), 0.2, 1e-6);
    EXPECT_EQ(input.axis("Joystick Look X"), 0.0f) << "inside the dead zone";
    // Beyond the dead zone of 0.1 the value passes through as it is. It is not stretched over the
    // remaining range, which would give about -0.56.
    input.injectPadAxis(PadAxis::RightX, -0.6f);
    step();
    EXPECT_EQ(input.axis("Mouse Scroll Wheel"), 0.0f) << "the wheel is per frame";
    EXPECT_NEAR(input.axis("Joystick Look X"), -0.6, 1e-6);
}

TEST_F(InputTest, DpadAxisFollowsDpadButtons) {
    input.injectPadButton(PadButton::DpadRight, true);
    step();
    EXPECT_EQ(input.axis("Xbox Dpad X"), 1.0f);
    // The release and the opposite press fall in the same frame, so the axis goes from 1 to -1
    // with no frame at 0 and no ramp.
    input.injectPadButton(PadButton::DpadRight, false);
    input.injectPadButton(PadButton::DpadLeft, true);
    step();
    EXPECT_EQ(input.axis("Xbox Dpad X"), -1.0f);
    input.injectPadButton(PadButton::DpadLeft, false);
    step();
    EXPECT_EQ(input.axis("Xbox Dpad X"), 0.0f);
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    input.injectTouch(3, TouchPhase::Began, {100, 200});
    step();
    ASSERT_NE(input.touch(3), nullptr);
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Began);
    step();
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Stationary);
    // Each move is (10, -5) from the last position. Their sum (20, -10) is the frame's delta,
    // while startPosition keeps the point where the finger came down.
    input.injectTouch(3, TouchPhase::Moved, {110, 195});
    input.injectTouch(3, TouchPhase::Moved, {120, 190});
    step();
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.touch(3)->delta, Vec2(20, -10)) << "deltas add up within a frame";
    EXPECT_EQ(input.touch(3)->startPosition, Vec2(100, 200));
    step();
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touch(3)->delta, Vec2(0, 0));
    // An ended touch stays readable for one frame, so code that looks once a frame can see the
    // lift; the frame after, it is gone.
    input.injectTouch(3, TouchPhase::Ended, {120, 190});
    step();
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(input.touch(3), nullptr);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, TapWithinOneFrameShowsBeganThenEnded) {
    // Unlike a key, whose down and up can both show in one frame, a touch has a single phase.
    // Began is shown first and Ended is held back to the next frame, so neither is lost.
    input.injectTouch(1, TouchPhase::Began, {5, 5});
    input.injectTouch(1, TouchPhase::Ended, {5, 5});
    step();
    ASSERT_NE(input.touch(1), nullptr);
    EXPECT_EQ(input.touch(1)->phase, TouchPhase::Began);
    step();
    ASSERT_NE(input.touch(1), nullptr);
    EXPECT_EQ(input.touch(1)->phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(input.touch(1), nullptr);
}

TEST_F(InputTest, MouseActsAsOneTouch) {
    // The left button opens a touch under the reserved id kMouseTouchId, so code written for
    // touches also works with a mouse.
    input.injectMouseButton(MouseButton::Left, true, {50, 60});
    step();
    const Touch* t = input.touch(kMouseTouchId);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);
    input.injectMouseMove({70, 60});
    step();
    // The touch is looked up again after each step instead of reusing t, because a frame may
    // change the list of touches behind the pointer.
    EXPECT_EQ(input.touch(kMouseTouchId)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.mouseDelta(), Vec2(20, 0));
    input.injectMouseButton(MouseButton::Left, false);
    step();
    EXPECT_EQ(input.touch(kMouseTouchId)->phase, TouchPhase::Ended);
    EXPECT_TRUE(input.mouseButtonUp(MouseButton::Left));
}

TEST_F(InputTest, ReleaseAllCancelsTouchesAndReleasesKeys) {
    input.injectKey(Key::W, true);
    input.injectTouch(2, TouchPhase::Began, {1, 1});
    // Two frames take the key and the touch past their first frame, so they are plainly held when
    // everything is released.
    step(2);
    // Takes effect at the next frame like an injected event. The key reports an ordinary release,
    // but the touch ends as Cancelled, so a reader can tell it from a finger that was lifted.
    input.releaseAll();
    step();
    EXPECT_FALSE(input.key(Key::W));
    EXPECT_TRUE(input.keyUp(Key::W));
    ASSERT_NE(input.touch(2), nullptr);
    EXPECT_EQ(input.touch(2)->phase, TouchPhase::Cancelled);
}

TEST(InputKeys, NamesRoundTripAndFold) {
    // Each key's name must lead back to that same key, so two keys that share a name fail here.
    for (size_t i = 1; i < size_t(Key::Count); ++i)
        EXPECT_EQ(keyFromName(keyName(Key(i))), Key(i)) << keyName(Key(i));
    EXPECT_EQ(keyFromName("left shift"), Key::LeftShift);
    EXPECT_EQ(keyFromName("LeftShift"), Key::LeftShift);
    EXPECT_EQ(keyFromName("Return"), Key::Enter);
    // A near miss must give Unknown and not the closest key; the parser's "unknown key" error
    // below relies on that.
    EXPECT_EQ(keyFromName("Ctrll"), Key::Unknown);
    EXPECT_EQ(keyFromName(""), Key::Unknown);
}

TEST(InputBindingsParse, BadFilesNameFileBindingAndKey) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each document breaks one thing, and the misspellings are deliberate. The last one is cut off
    // in the middle, so no binding can be named and only the file name is expected.
    const Case cases[] = {
        {R"({"buttons": {"Crouch": ["C", "Ctrll"]}})", "bindings.json: button 'Crouch': unknown key 'Ctrll'"},
        {R"({"buttons": {"Jump": 3}})", "bindings.json: button 'Jump': expected a key name, got"},
        {R"({"axes": {"Horizontal": {"positive": ["Dee"]}}})", "bindings.json: axis 'Horizontal': unknown key 'Dee'"},
        {R"({"axes": {"Look": {"motion": "Mouse Z"}}})", "bindings.json: axis 'Look': unknown motion 'Mouse Z'"},
        {R"({"axes": {"Look": {"motion": "Mouse X", "sensitivty": 2}}})", "axis 'Look': unknown setting 'sensitivty'"},
        {R"({"axes": {"Empty": {}}})", "axis 'Empty': binds nothing"},
        {R"({"butons": {}})", "unknown section 'butons'"},
        {R"({"buttons": )", "bindings.json"},
    };
    for (const Case& c : cases) {
        InputBindings b;
        std::string error;
        EXPECT_FALSE(InputBindings::parse(c.json, "bindings.json", b, error)) << c.json;
        // The message is searched for as a part of the error, so the parser may add text around
        // it, such as the value after "got".
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

TEST(InputBindingsParse, ShippedBindingsHaveEveryControlThePlayerReads) {
    InputBindings b;
    std::string error;
    ASSERT_TRUE(InputBindings::load(std::string(SL_ASSETS_DIR) + "/config/bindings.json", b, error)) << error;
    Input input;
    input.setBindings(b);
    // A button missing from the file would not stop the game: as tested above, it reads as not
    // pressed and logs a message. This list makes such a gap fail here instead, so it has to
    // follow the names that the player code uses.
    const char* buttons[] = {"Fire Mode",  "Crouch",       "Prone",        "Lean Left",   "Lean Right",
                             "Drop Weapon", "Bullet Time", "Move Object",  "Throw Object", "Help",
                             "Pause",       "Restart",     "Exit",         "Select Previous Weapon",
                             "Left",        "Right",       "Forward",      "Back"};
    for (const char* n : buttons) EXPECT_TRUE(input.hasButton(n)) << n;
    for (int i = 0; i <= 9; ++i) EXPECT_TRUE(input.hasButton("Select Weapon " + std::to_string(i)));
    for (const char* n : {"Mouse Scroll Wheel", "Joystick Look X", "Joystick Look Y", "Xbox Dpad X", "Xbox Dpad Y"})
        EXPECT_TRUE(input.hasAxis(n)) << n;
}

TEST(InputInstall, MissingBindingsFileLogsAndLeavesNoNamedControls) {
    Engine engine;
    log::Capture cap;
    // A file that cannot be loaded is not fatal: the Input is still created and registered, and
    // only the named controls are missing.
    Input* in = installInput(engine, "/nonexistent/bindings.json");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Input::of(engine), in);
    EXPECT_TRUE(cap.contains("/nonexistent/bindings.json"));
    // Raw keys need no bindings, so they show whether Input really advances with the engine's
    // frames.
    in->injectKey(Key::A, true);
    engine.runFrames(1, kFrame);
    EXPECT_TRUE(in->keyDown(Key::A)) << "installed as a system that advances each frame";
}

}  // namespace
}  // namespace sl
