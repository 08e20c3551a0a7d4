// A small world for the front-end screens: an engine with an in-memory store, a popup canvas
// built as the scene builds it, and stand-ins for the persistent managers found by name that
// record what they were asked.
#pragma once

#include "engine/anim/state_controller.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/frontend/Fader.h"
#include "game/frontend/PopUpManager.h"
#include "game/mission/LevelCompleted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sl::testing {

// Answers the click sound by name, as the real sound manager on "SoundManager" does.
class ClickCounter final : public Component {
    SL_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    void playSound() { ++clicks; }
    static void describe(Describe<ClickCounter>& d) { d.op("playSound", &ClickCounter::playSound); }
};

class ScreenWorld : public ::testing::Test {
protected:
    void SetUp() override {
        setStore(&store);
        Object* sound = engine.createObject("SoundManager");
        sounds = sound->addComponent<ClickCounter>();
        buildPopup();
    }

    // The dialog as assets/templates/popup_canvas.json lays it out: canvas, panel, two texts,
    // six buttons.
    void buildPopup() {
        Object* root = engine.createObject("PopupCanvas");
        auto child = [&](Object* parent, const char* name) {
            Object* o = engine.createObject(name);
            o->setParent(parent, false);
            return o;
        };
        Object* canvas = child(root, "Dialog");
        Object* panel = child(canvas, "Panel");
        Object* heading = child(panel, "Heading");
        Object* message = child(panel, "Message");
        popup = root->addComponent<PopUpManager>();
        popup->popUpCanvas = canvas;
        popup->container = panel;
        popup->popUpHeadingText = heading->addComponent<Text>();
        popup->popUpMessageText = message->addComponent<Text>();
        ObjectRef* buttons[] = {&popup->okButton,      &popup->appQuitYesButton, &popup->appQuitNoButton,
                                &popup->rateYesButton, &popup->rateLaterButton,  &popup->rateNeverButton};
        const char* names[] = {"Ok", "QuitYes", "QuitNo", "RateYes", "RateLater", "RateNever"};
        for (int k = 0; k < 6; ++k) *buttons[k] = child(panel, names[k]);
        canvas->setActive(false);
    }

    // A controller that goes to "Closed" on `trigger`, as the scene's panels do.
    static StateController* closingController(Object* o, const char* trigger) {
        ControllerGraph g;
        std::string error;
        const std::string text = std::string(R"({"parameters": {")") + trigger +
                                 R"(": "trigger"}, "start": "Open", "states": [{"name": "Open"}, {"name": "Closed"}],
                                    "any": [{"to": "Closed", "trigger": ")" + trigger + R"("}]})";
        EXPECT_TRUE(ControllerGraph::parse(text, "test", g, error)) << error;
        auto* c = o->addComponent<StateController>();
        c->setGraph(std::make_shared<const ControllerGraph>(g));
        return c;
    }

    // Which of the six buttons show: ok, quit yes, quit no, rate yes, rate later, rate never.
    std::vector<bool> popupButtons() const {
        std::vector<bool> v;
        for (const ObjectRef* b : {&popup->okButton, &popup->appQuitYesButton, &popup->appQuitNoButton,
                                   &popup->rateYesButton, &popup->rateLaterButton, &popup->rateNeverButton})
            v.push_back(*b && (*b)->activeSelf());
        return v;
    }
    std::string heading() const { return popup->popUpHeadingText->text(); }
    std::string message() const { return popup->popUpMessageText->text(); }

    // The scenes the screens asked to fade to, in order.
    std::vector<std::string> fades() const {
        std::vector<std::string> out;
        for (Fader* f : engine.findAllOfType<Fader>(true)) out.push_back(f->fadeScene);
        return out;
    }

    void step(double seconds, double dt = 1.0 / 100.0) {
        const double end = engine.time().time + seconds - 1e-9;
        while (engine.time().time < end) engine.frame(dt);
    }

    Store store;
    Engine engine;
    ClickCounter* sounds = nullptr;
    PopUpManager* popup = nullptr;
};

}  // namespace sl::testing
