// [input] SDL events become the same queued input as injected events, and SDL's own
// touch<->mouse mirroring is not counted twice.
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace sl {
namespace {

// Hands hand-made SDL events to Input and checks that they end up in the same key, mouse and touch
// state as injected ones. No window or SDL event loop is used: the fixture tells Input a window
// size of 800 by 600, fills in an SDL_Event, passes it to handleSdlEvent and steps one frame so
// that the queued input becomes visible.
class SdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.addSystem(&input);
        input.setWindowSize(800, 600);
    }
    void TearDown() override { engine.removeSystem(&input); }
    void step() { engine.runFrames(1, 1.0 / 60.0); }
    // Fills in only the scancode and not the key symbol, so the mapping must go by the key's
    // physical place, whatever the keyboard layout.
    void key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat ? 1 : 0;
        input.handleSdlEvent(e);
    }
    Engine engine;
    Input input;
};

TEST_F(SdlEventsTest, KeysByScancodeAndThePhoneBackButton) {
    struct Case {
        SDL_Scancode sc;
        Key key;
    };
    const Case cases[] = {{SDL_SCANCODE_W, Key::W},         {SDL_SCANCODE_0, Key::Num0},
                          {SDL_SCANCODE_1, Key::Num1},      {SDL_SCANCODE_F10, Key::F10},
                          {SDL_SCANCODE_LCTRL, Key::LeftCtrl}, {SDL_SCANCODE_AC_BACK, Key::Escape}};
    for (const Case& c : cases) {
        key(c.sc, true);
        step();
        EXPECT_TRUE(input.keyDown(c.key)) << keyName(c.key);
        // Released before the next case, so each press starts from a key that is up.
        key(c.sc, false);
        step();
    }
}

TEST_F(SdlEventsTest, KeyRepeatIsNotANewPress) {
    key(SDL_SCANCODE_E, true);
    step();
    // SDL reports auto-repeat as another SDL_KEYDOWN with the repeat flag set, so the event type
    // alone cannot tell a new press.
    key(SDL_SCANCODE_E, true, /*repeat=*/true);
    step();
    EXPECT_TRUE(input.key(Key::E));
    EXPECT_FALSE(input.keyDown(Key::E));
}

TEST_F(SdlEventsTest, FingersArriveInWindowPixels) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window: 0.25 * 800 is 200 and 0.5 * 600 is
    // 300.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    input.handleSdlEvent(e);
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].position, Vec2(200, 300));
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_NE(input.touches()[0].id, kMouseTouchId);
}

TEST_F(SdlEventsTest, MirroredEventsCountOnce) {
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a finger
    m.button.button = SDL_BUTTON_LEFT;
    input.handleSdlEvent(m);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = SDL_MOUSE_TOUCHID;  // SDL's copy of the mouse
    input.handleSdlEvent(f);
    step();
    // Both mirrored events must be dropped, or one tap would count once as a finger and once as
    // the mouse.
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.mouseButton(MouseButton::Left));

    m.button.which = 0;  // the real mouse
    m.button.x = 10;
    m.button.y = 20;
    input.handleSdlEvent(m);
    step();
    ASSERT_NE(input.touch(kMouseTouchId), nullptr);
    EXPECT_EQ(input.touch(kMouseTouchId)->position, Vec2(10, 20));
}

TEST_F(SdlEventsTest, FocusLossReleasesEverything) {
    key(SDL_SCANCODE_W, true);
    step();
    // No SDL_KEYUP is sent for W. The focus event alone must release it, or a key let go while
    // another window has the focus would stay held.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.handleSdlEvent(e);
    step();
    EXPECT_FALSE(input.key(Key::W));
}

}  // namespace
}  // namespace sl
