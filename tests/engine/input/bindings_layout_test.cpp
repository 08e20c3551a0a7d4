// [input][bindings] The shipped bindings: one game action per control, a complete gamepad
// layout, and the analogue triggers pressing buttons.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace sl {
namespace {

// Loads the bindings file from the assets folder and holds it to fixed rules. Two tests read the
// parsed InputBindings: one looks for controls shared by game buttons, the other compares the
// gamepad with a table. The last installs a whole Input in an Engine and moves a trigger, so it
// covers the press thresholds as well as the file. A load failure is reported with EXPECT because
// ASSERT cannot be used in a function that returns a value.
InputBindings shipped() {
    InputBindings b;
    std::string error;
    EXPECT_TRUE(InputBindings::load(std::string(SL_ASSETS_DIR) + "/config/bindings.json", b, error)) << error;
    return b;
}

// Menu buttons act only on screens without the game controls, so they may share controls.
bool menuOnly(const std::string& name) { return name == "Submit" || name.rfind("Menu ", 0) == 0; }

TEST(ShippedBindings, EachControlDrivesOneGameAction) {
    // The kind is part of the key because a code only identifies a control within its kind.
    std::map<std::pair<int, int>, std::string> owner;
    for (const auto& button : shipped().buttons) {
        if (menuOnly(button.name)) continue;
        for (const auto& c : button.controls) {
            // emplace leaves an existing entry alone, so on a clash the iterator points at the
            // first owner, which the message names.
            auto [it, fresh] = owner.emplace(std::pair{int(c.kind), int(c.code)}, button.name);
            EXPECT_TRUE(fresh) << button.name << " shares a control with " << it->second;
        }
    }
}

TEST(ShippedBindings, TheGamepadHasAConsoleShooterLayout) {
    using P = PadButton;
    const std::map<std::string, P> layout = {{"Fire1", P::RightTrigger},
                                             {"Aim", P::LeftTrigger},
                                             {"Change Weapon", P::RightShoulder},
                                             {"Select Previous Weapon", P::LeftShoulder},
                                             {"Jump", P::A},
                                             {"Crouch", P::B},
                                             {"Reload", P::X},
                                             {"Use", P::Y},
                                             {"Sprint", P::LeftStick},
                                             {"Melee", P::RightStick},
                                             {"Pause Menu", P::Start},
                                             {"Scope", P::Back},
                                             {"Submit", P::A},
                                             {"Menu Back", P::B}};
    // A button that is missing and one on the wrong control both stay out of this set and fail
    // alike. Extra controls on a button are allowed.
    std::set<std::string> found;
    for (const auto& button : shipped().buttons) {
        auto it = layout.find(button.name);
        if (it == layout.end()) continue;
        for (const auto& c : button.controls)
            if (c.kind == InputBindings::Control::PadControl && c.code == uint8_t(it->second))
                found.insert(button.name);
    }
    for (const auto& [name, control] : layout) EXPECT_TRUE(found.count(name)) << name << " is not on its pad control";
    const InputBindings b = shipped();
    // Starts false so that a missing axis fails as well as one with another motion.
    bool lookX = false;
    for (const auto& a : b.axes)
        if (a.name == "Joystick Look X") lookX = a.motion == InputBindings::Motion::PadRightX;
    EXPECT_TRUE(lookX) << "the right stick looks";
}

TEST(ShippedBindings, ATriggerPressesItsButtonPastHalfAndLetsGoNearRest) {
    Engine engine;
    Input* in = installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
    ASSERT_NE(in, nullptr);
    // The same pull of 0.4 gives two results: from rest it does not press, but after 0.6 it keeps
    // the button held. 0.2 releases it, and 0.45 on the way back up does not press again. Down and
    // up are true only in the frame where held changes.
    const struct {
        float pull;
        bool held, down, up;
    } steps[] = {{0.4f, false, false, false}, {0.6f, true, true, false},
                 {0.9f, true, false, false},  {0.4f, true, false, false},  // between the two thresholds: still held
                 {0.2f, false, false, true},  {0.45f, false, false, false}};
    for (const auto& s : steps) {
        in->injectPadAxis(PadAxis::LeftTrigger, s.pull);
        engine.frame(1.0 / 60);
        EXPECT_EQ(in->button("Aim"), s.held) << s.pull;
        EXPECT_EQ(in->buttonDown("Aim"), s.down) << s.pull;
        EXPECT_EQ(in->buttonUp("Aim"), s.up) << s.pull;
    }
}

}  // namespace
}  // namespace sl
