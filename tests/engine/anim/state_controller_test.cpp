// [anim] state controllers: triggers and bools move between states that play clips and switch
// objects on and off.
#include "engine/anim/state_controller.h"
#include "engine/anim/clip_player.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// The opening and closing clips of the popup last 0.2 s, which is 12 of these frames.
constexpr double kFrame = 1.0 / 60.0;

// A popup: opens, closes on the trigger "Close" (hiding its glow), can be re-opened by the bool
// "Open", and a promotion icon that pulses while "Animate" is set.
const char* kPopup = R"({"name": "Popup",
  "children": [{"name": "Glow"}],
  "components": [
    {"type": "ClipPlayer", "clips": [
      {"name": "PopupOpen", "wrap": "clamp", "curves": [{"property": "scale", "keys": [[0, [0,0,0]], [0.2, [1,1,1]]]}]},
      {"name": "PopupClose", "wrap": "clamp", "curves": [{"property": "scale", "keys": [[0, [1,1,1]], [0.2, [0,0,0]]]}]},
      {"name": "Pulse", "wrap": "loop", "curves": [{"property": "position", "keys": [[0, [0,0,0]], [0.5, [0,1,0]], [1, [0,0,0]]]}]}
    ]},
    {"type": "StateController", "graph": {
      "parameters": {"Close": "trigger", "Open": "bool", "Animate": "bool"},
      "start": "Open",
      "states": [
        {"name": "Open", "clip": "PopupOpen", "activate": "Glow",
         "transitions": [{"to": "Pulsing", "bool": "Animate"}]},
        {"name": "Closed", "clip": "PopupClose", "deactivate": ["Glow"],
         "transitions": [{"to": "Open", "bool": "Open", "afterClip": true}]},
        {"name": "Pulsing", "clip": "Pulse", "fade": 0.1,
         "transitions": [{"to": "Open", "bool": "Animate", "is": false}]}
      ],
      "any": [{"to": "Closed", "trigger": "Close"}]
    }}
  ]})";

class StateControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the build, because the popup's text refers to its components by type
        // name.
        registerAnimComponents();
        std::string error;
        popup = buildFromText(engine, kPopup, error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointers below without checking them.
        ASSERT_NE(popup, nullptr) << error;
        ctl = popup->getComponent<StateController>();
        clips = popup->getComponent<ClipPlayer>();
        glow = popup->findChild("Glow");
        // The first frame enters the start state, so each test begins in "Open" with its clip
        // already running.
        step();
    }
    void step(int n = 1) { engine.runFrames(n, kFrame); }

    Engine engine;
    Object* popup = nullptr;
    Object* glow = nullptr;
    StateController* ctl = nullptr;
    ClipPlayer* clips = nullptr;
};

TEST_F(StateControllerTest, StartsInItsStartStatePlayingItsClip) {
    EXPECT_EQ(ctl->currentState(), "Open");
    EXPECT_TRUE(clips->isPlaying("PopupOpen"));
    // 20 frames are about 0.33 s, past the 0.2 s clip. Its clamp wrap holds the final scale of 1.
    step(20);
    EXPECT_NEAR(popup->localScale().x, 1.0f, 1e-4);
}

TEST_F(StateControllerTest, TriggerMovesOnceAndIsUsedUp) {
    // The transition on "Close" is listed under "any", so it also applies in "Closed" itself. If
    // the trigger were not used up, the controller would enter "Closed" again every frame.
    ctl->setTrigger("Close");
    step();
    EXPECT_EQ(ctl->currentState(), "Closed");
    EXPECT_TRUE(clips->isPlaying("PopupClose"));
    EXPECT_FALSE(clips->isPlaying("PopupOpen"));
    EXPECT_FALSE(glow->activeSelf());
    step(20);
    EXPECT_NEAR(popup->localScale().x, 0.0f, 1e-4);
    // One frame plus 20 gives 21 frames in the state. Entering it again would have set this time
    // back.
    EXPECT_NEAR(ctl->timeInState(), 21 * kFrame, 1e-4) << "the used trigger does not re-enter the state";
}

TEST_F(StateControllerTest, AfterClipWaitsForTheClipToFinish) {
    ctl->setTrigger("Close");
    // Both parameters are set before any frame. The trigger leads to "Closed" first, and the bool
    // then waits there because its transition carries "afterClip".
    ctl->setBool("Open", true);
    // 5 of the closing clip's 12 frames. The next 15 bring the total to 20, so the clip has ended
    // and the waiting transition is taken.
    step(5);
    EXPECT_EQ(ctl->currentState(), "Closed") << "the closing clip is still running";
    step(15);
    EXPECT_EQ(ctl->currentState(), "Open");
    // "Closed" switched the glow off. Entering "Open" again switches it back on through its
    // "activate" entry.
    EXPECT_TRUE(glow->activeSelf());
}

TEST_F(StateControllerTest, BoolDrivesThereAndBack) {
    ctl->setBool("Animate", true);
    EXPECT_TRUE(ctl->getBool("Animate"));
    step();
    EXPECT_EQ(ctl->currentState(), "Pulsing");
    // Unlike a trigger, a bool keeps its value, so the controller stays in "Pulsing" for as long
    // as it is set.
    step(30);
    EXPECT_TRUE(clips->isPlaying("Pulse"));
    // The way back tests for the bool being false. It has no "afterClip", so one frame is enough
    // although the looping clip never ends.
    ctl->setBool("Animate", false);
    step();
    EXPECT_EQ(ctl->currentState(), "Open");
}

TEST_F(StateControllerTest, OperationsByNameForSceneBindings) {
    // The call goes to the object, not the component, with the trigger's name as its value. The
    // result says whether something on the object took the operation.
    EXPECT_TRUE(popup->send("SetTrigger", Value(std::string("Close"))));
    step();
    EXPECT_EQ(ctl->currentState(), "Closed");
}

TEST_F(StateControllerTest, UnknownParametersAreIgnoredAndLoggedOnce) {
    log::Capture cap;
    ctl->setTrigger("Quit");
    ctl->setTrigger("Quit");
    step();
    // An unknown name changes nothing, and two attempts leave a single log line.
    EXPECT_EQ(ctl->currentState(), "Open");
    EXPECT_EQ(cap.count("no trigger parameter 'Quit'"), 1u);
}

TEST(ControllerGraphParse, BadGraphsExplainThemselves) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Parameters are checked by kind as well as by name: "Go" exists as a bool, so using it as a
    // trigger is refused. Names of states have to be unique and transitions need an existing
    // target, so a graph that parses cannot lead nowhere.
    const Case cases[] = {
        {R"({"states": []})", "needs \"states\""},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})", "state 'A': transition 0: no state 'B'"},
        {R"({"parameters": {"Go": "bool"}, "states": [{"name": "A", "transitions": [{"to": "A", "trigger": "Go"}]}]})",
         "'Go' is not a trigger parameter"},
        {R"({"parameters": {"Go": "number"}, "states": [{"name": "A"}]})", "parameter 'Go' is"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state 'A' is named twice"},
        {R"({"states": [{"name": "A"}], "start": "B"})", "'start' names no state"},
        {R"({"states": [{"name": "A", "clpi": "x"}]})", "state 'A': unknown setting 'clpi'"},
        {R"({"states": [{"name": "A", "clip": "../../etc/passwd"}]})", "state 'A': 'clip' expects a clip name"},
    };
    for (const Case& c : cases) {
        ControllerGraph g;
        std::string error;
        EXPECT_FALSE(ControllerGraph::parse(c.json, "anim/popup.json", g, error)) << c.json;
        // Only a piece of the message is compared, the part that tells the author which state,
        // parameter or setting to correct.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sl
