// [ui][focus] Menus without a pointer: the arrow keys walk a focus over the buttons a finger
// could reach, Enter presses the focused one, a dialog in front takes the focus, and a screen
// with a movement stick keeps its keys for the game.
#include "engine/ui/button.h"
#include "engine/ui/focus_nav.h"
#include "ui_fixture.h"

namespace sl::test {
namespace {

// Each test starts from the same menu with one frame already run, so the focus is settled before
// the first key. The five buttons call five different UiProbe methods, so the probe's state tells
// which one was pressed. Tests send keys with key(), read the focus with focused() and the outcome
// with p().
class FocusTest : public UiTest {
protected:
    // A menu: a default Play button (it names "Submit"), a row of three below it, and a hidden
    // full-screen dialog with one OK button.
    void SetUp() override {
        UiTest::SetUp();
        // The arguments are pasted into the JSON as they are, so keys must bring its own quotes,
        // and an empty string gives an empty list. y grows downwards: Play at -100 sits above the
        // row at 150.
        auto button = [](const char* name, int x, int y, const char* call, const char* keys) {
            return std::string(R"({"name": ")") + name + R"(", "components": [
                {"type": "UiRect", "size": [300, 100], "offset": [)" +
                   std::to_string(x) + ", " + std::to_string(y) +
                   R"(]}, {"type": "Image"},
                {"type": "Button", "keys": [)" +
                   keys + R"(],
                 "onClick": [{"target": "Scene/Probe", "call": "UiProbe.)" +
                   call + R"("}]}]})";
        };
        root = build(R"({"name": "Scene", "children": [
            {"name": "Probe", "components": [{"type": "UiProbe"}]},
            {"name": "Menu", "components": [{"type": "Canvas"}], "children": [)" +
                     button("Play", 0, -100, "Clicked", R"("Submit")") + "," + button("Left", -400, 150, "Down", "") +
                     "," + button("Middle", 0, 150, "Up", "") + "," + button("Right", 400, 150, "Scrolled", "") + R"(,
              {"name": "Dialog", "active": false, "components": [
                  {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                  {"type": "Image", "color": [0, 0, 0, 0.8]}],
               "children": [{"name": "Ok", "components": [
                   {"type": "UiRect", "size": [300, 100]}, {"type": "Image"},
                   {"type": "Button", "keys": ["Menu Back"],
                    "onClick": [{"target": "Scene/Probe", "call": "UiProbe.Level", "args": [7]}]}]}]}]}]})");
        frame();
    }
    // Press and release get a frame each, so the same key sent twice, like Right in the walk,
    // arrives as two presses and not as one long hold.
    void key(Key k) {
        input->injectKey(k, true);
        frame();
        input->injectKey(k, false);
        frame();
    }
    // No focus reads as an empty string, so tests compare names without a null check.
    std::string focused() {
        Button* b = ui->focus().focused();
        return b ? b->object().name() : "";
    }
    UiProbe& p() { return *probe("Scene/Probe"); }
    Object* dialog() { return root->findChild("Menu")->findChild("Dialog"); }
    Object* root = nullptr;
};

TEST_F(FocusTest, ArrowsWalkTheButtonsAndEnterPressesTheFocusedOneOnce) {
    ASSERT_TRUE(ui->focus().active());
    EXPECT_EQ(focused(), "Play") << "the button bound to Submit is the default";
    // Each step starts where the last one ended, so the order matters. Up from Left at (-400, 150)
    // reaches Play at (0, -100) though it is not straight above, and Down from there lands on
    // Middle, directly below, not back on Left.
    const struct {
        Key k;
        const char* to;
    } walk[] = {{Key::Down, "Middle"}, {Key::Right, "Right"}, {Key::Right, "Right"},  // nothing further right
                {Key::Left, "Middle"}, {Key::Left, "Left"},   {Key::Up, "Play"},     {Key::Down, "Middle"}};
    for (const auto& w : walk) {
        key(w.k);
        EXPECT_EQ(focused(), w.to) << keyName(w.k);
    }
    key(Key::Enter);
    EXPECT_EQ(p().ups, 1) << "Middle pressed";
    EXPECT_EQ(p().clicks, 0) << "Play, bound to Enter itself, was not pressed as well";

    // Now Play is both focused and bound to Submit, yet one Enter must count as one click, not
    // two.
    key(Key::Up);
    key(Key::Enter);
    EXPECT_EQ(p().clicks, 1);
}

TEST_F(FocusTest, ADialogInFrontTakesTheFocusAndItsBackKeyClosesIt) {
    dialog()->setActive(true);
    frame();
    EXPECT_EQ(focused(), "Ok") << "the buttons behind the dialog are covered";
    key(Key::Left);
    EXPECT_EQ(focused(), "Ok");
    key(Key::Escape);  // "Menu Back" on the dialog's button
    EXPECT_EQ(p().lastLevel, 7);
    // The button's click only records level 7 in the probe, so the test hides the dialog itself.
    dialog()->setActive(false);
    frame();
    EXPECT_EQ(focused(), "Play") << "back on the screen's default";
}

TEST_F(FocusTest, AScreenWithAMovementStickKeepsTheKeysForTheGame) {
    // The menu from SetUp stays beside this Hud, and p() still reads Scene/Probe, not the Hud/P
    // that the stick writes to. The click counted below is therefore the menu's Play button.
    build(R"({"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "P", "components": [{"type": "UiProbe"}]},
        {"name": "Stick", "components": [
           {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [300, 300]},
           {"type": "Image"},
           {"type": "Joystick", "xAxis": {"ref": "Hud/P", "field": "UiProbe.xValue"},
            "yAxis": {"ref": "Hud/P", "field": "UiProbe.yValue"}}]}]})");
    frame();
    EXPECT_FALSE(ui->focus().active());
    EXPECT_EQ(focused(), "");
    key(Key::Enter);
    EXPECT_EQ(p().clicks, 1) << "Enter presses the button bound to Submit, as without focus";
}

}  // namespace
}  // namespace sl::test
