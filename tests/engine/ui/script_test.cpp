// [ui][script] scripted sessions press on-screen buttons like a finger, and fail loudly when
// the button cannot be pressed.
#include "engine/core/log.h"
#include "engine/ui/script_runner.h"
#include "hud_fixture.h"

namespace sl::test {
namespace {

// Plays JSON step scripts against the HUD scene and checks that presses, holds and drags reach the
// probes through the on-screen controls. A test hands its text to run(), which parses it and
// installs the runner on the engine; from then on frame() moves the script along, so times in
// seconds are checked by counting frames, 60 to the second. A script that completes leaves the
// engine running, while a step that fails asks it to quit with code 3. Text that is malformed or
// names an unknown call is refused earlier, by parse(), before a runner exists.
class ScriptTest : public HudTest {
protected:
    ScriptRunner& run(const std::string& json) {
        std::string error;
        auto r = ScriptRunner::parse(json, "session.json", error);
        EXPECT_NE(r, nullptr) << error;
        return ScriptRunner::install(engine, std::move(r));
    }
};

// At 60 frames a second, 29 frames reach 0.483 s and the 30th reaches 0.5 s, so the two frame
// calls straddle the step's time.
TEST_F(ScriptTest, AStepTapsTheButtonBoundToItsOperationAtItsTime) {
    ScriptRunner& s = run(R"([{"at": 0.5, "press": "UiProbe.Clicked"}])");
    frame(29);
    EXPECT_EQ(gm->clicks, 0);
    frame();  // 0.5 s: the finger goes down
    EXPECT_TRUE(comp<Button>("Pause")->pressed());
    EXPECT_EQ(gm->clicks, 0);
    frame();  // and lifts in the next frame: a click
    EXPECT_EQ(gm->clicks, 1);
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(s.error().empty());
    EXPECT_FALSE(engine.quitRequested());
}

TEST_F(ScriptTest, ArgumentsChooseBetweenButtonsOfOneOperation) {
    // This second scene has a probe of its own, so its counts stay apart from those of gm. L1 and
    // L2 call the same operation on the same probe and differ only in the argument.
    build(R"({"name": "Levels", "components": [{"type": "Canvas"}], "children": [
        {"name": "Probe", "components": [{"type": "UiProbe"}]},
        {"name": "L1", "components": [{"type": "UiRect", "size": [100, 100], "offset": [-200, 0]}, {"type": "Image"},
            {"type": "Button", "onClick": [{"target": "Levels/Probe", "call": "UiProbe.Level", "args": [1]}]}]},
        {"name": "L2", "components": [{"type": "UiRect", "size": [100, 100], "offset": [200, 0]}, {"type": "Image"},
            {"type": "Button", "onClick": [{"target": "Levels/Probe", "call": "UiProbe.Level", "args": [2]}]}]}]})");
    run(R"([{"at": 0, "press": "UiProbe.Level", "args": [2]},
            {"at": 0.1, "press": "UiProbe.Down"}])");
    // The step at 0.1 s falls on the sixth frame and its finger lifts one frame later, so ten
    // frames see both presses through.
    frame(10);
    EXPECT_EQ(probe("Levels/Probe")->lastLevel, 2);
    EXPECT_EQ(probe("Levels/Probe")->clicks, 1);
    EXPECT_EQ(gm->downs, 1);  // hold buttons are found by what their press calls
    EXPECT_EQ(gm->ups, 1);
}

TEST_F(ScriptTest, AHoldKeepsAFingerOnTheButtonForItsTime) {
    ScriptRunner& s = run(R"([{"at": 0.5, "hold": "UiProbe.Down", "for": 1}])");
    frame(30);  // 0.5 s: down
    EXPECT_EQ(gm->downs, 1);
    // 30 + 59 = 89 frames, one short of the 90 that make 1.5 s, so the finger must still be down
    // here.
    frame(59);
    EXPECT_TRUE(comp<Button>("Fire")->pressed());
    EXPECT_EQ(gm->ups, 0);
    EXPECT_FALSE(s.done());
    frame();  // 1.5 s: lifted
    EXPECT_EQ(gm->ups, 1);
    EXPECT_EQ(gm->downs, 1);
    EXPECT_TRUE(s.done());
}

TEST_F(ScriptTest, ADragHoldsAJoystickDeflectedAndALookPadMoving) {
    // The two drags overlap in time, so each needs a finger of its own, and neither may disturb
    // the other's control.
    ScriptRunner& s = run(R"([{"at": 0.2, "drag": "Stick", "to": [0, 1], "for": 0.5},
                              {"at": 0.2, "drag": "Look", "to": [100, 0], "for": 0.5}])");
    // The twelfth frame reaches 0.2 s; one frame later the stick must already be at full
    // deflection.
    frame(13);
    EXPECT_NEAR(gm->xValue, 0.0f, 1e-4f);
    EXPECT_NEAR(gm->yValue, 1.0f, 1e-3f);  // up is positive, as the stick reads it
    frame(10);
    EXPECT_NEAR(gm->yValue, 1.0f, 1e-3f);
    EXPECT_GT(gm->xLook, 0.0f) << "the look pad is dragged a little every frame";
    // 13 + 10 + 25 = 48 frames make 0.8 s, past the drags' end at 0.2 + 0.5 = 0.7 s.
    frame(25);  // 0.8 s: both fingers are off
    EXPECT_EQ(gm->yValue, 0.0f);
    EXPECT_TRUE(s.done());
}

struct FailCase {
    // The name does more than label the case: the test body compares it to decide how to spoil the
    // scene before the script runs.
    const char* name;
    const char* script;
    const char* expected;
};

class ScriptFailTest : public ScriptTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailTest, AStepThatCannotBePressedEndsTheRunWithCode3) {
    // Three of the cases change the HUD here. The others leave it alone, because what they ask for
    // has no matching control in it.
    const std::string name = GetParam().name;
    if (name == "covered") obj("Popup")->setActive(true);
    if (name == "hidden") obj("Pause")->setActive(false);
    if (name == "disabled") comp<Button>("Pause")->interactable = false;
    // The capture has to exist before the frames run, since the failing step logs its message
    // during them.
    log::Capture logs;
    ScriptRunner& s = run(GetParam().script);
    // Every case has its step at 0 s, so a few frames are enough for it to be tried and to fail.
    frame(5);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 3);
    EXPECT_EQ(gm->clicks, 0);
    EXPECT_NE(s.error().find("step 1"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find(GetParam().expected), std::string::npos) << s.error();
    EXPECT_TRUE(logs.contains(GetParam().expected));
}

// All these scripts parse, so the failure comes only when the step looks for its control.
// "UiProbe.Up" is a known call, yet no button is found by it, because a hold button is looked up
// by what its press calls, not its release.
INSTANTIATE_TEST_SUITE_P(
    Ui, ScriptFailTest,
    ::testing::Values(FailCase{"covered", R"([{"at": 0, "press": "UiProbe.Clicked"}])", "covered by 'Scene/HUD/Popup'"},
                      FailCase{"hidden", R"([{"at": 0, "press": "UiProbe.Clicked"}])", "'Scene/HUD/Pause' is hidden"},
                      FailCase{"disabled", R"([{"at": 0, "press": "UiProbe.Clicked"}])", "not interactable"},
                      FailCase{"missing", R"([{"at": 0, "press": "UiProbe.Up"}])", "no button is bound to it"},
                      FailCase{"other args", R"([{"at": 0, "press": "UiProbe.Level", "args": [7]}])",
                               "no button is bound"},
                      FailCase{"no control", R"([{"at": 0, "drag": "Nowhere", "to": [1, 0], "for": 1}])",
                               "no touch control is named so"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "other
        // args" becomes "other_args".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(ScriptTest, BadScriptsAreRefusedWithAClearMessage) {
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[{\"at\": 1, \"press\": ", "session.json:1:"},
        {R"({"at": 1})", "a script is a list of steps"},
        {R"([{"at": 1, "press": "UiProbe.Clicked"}, {"at": "soon", "press": "UiProbe.Clicked"}])", "step 2: \"at\""},
        {R"([{"at": 1, "press": "UiProbe.Fly"}])", "step 1: call 'UiProbe.Fly'"},
        {R"([{"at": 1, "press": "UiProbe.Level"}])", "takes 1 argument"},
        {R"([{"at": 1, "press": "UiProbe.Clicked", "when": 2}])", "unknown key 'when'"},
        {R"([{"at": -1, "press": "UiProbe.Clicked"}])", "0 or more"},
        {R"([{"at": 1, "hold": "UiProbe.Down"}])", "\"for\" must be a number of seconds above 0"},
        {R"([{"at": 1, "hold": "UiProbe.Down", "for": 0}])", "above 0"},
        {R"([{"at": 1, "press": "UiProbe.Clicked", "for": 2}])", "\"for\" belongs to hold and drag"},
        {R"([{"at": 1, "drag": "Stick", "for": 1}])", "\"to\" must be [x, y]"},
        {R"([{"at": 1, "drag": "Stick", "to": [0], "for": 1}])", "\"to\" must be [x, y]"},
        {R"([{"at": 1, "press": "UiProbe.Clicked", "hold": "UiProbe.Down", "for": 1}])", "exactly one of"},
        {R"([{"at": 1, "hold": "UiProbe.Fly", "for": 1}])", "call 'UiProbe.Fly'"},
    };
    // A refusal has two parts: no runner comes back, and the error text says why. Steps are
    // counted from 1, so the bad "at" in the second entry is reported as step 2.
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(ScriptRunner::parse(c.text, "session.json", error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    EXPECT_EQ(ScriptRunner::load("/nonexistent/session.json", error), nullptr);
    EXPECT_NE(error.find("cannot read script"), std::string::npos) << error;
}

}  // namespace
}  // namespace sl::test
