// The popup dialog: the three layouts, closing with its animation, the rating choice, and the
// single instance.
#include "tests/game/frontend/screen_fixture.h"

#include <functional>

namespace sl {
namespace {

class Popups : public testing::ScreenWorld {};

TEST_F(Popups, EachDialogShowsItsOwnButtonsAndTexts) {
    struct Case {
        const char* what;
        std::function<void(PopUpManager&)> open;
        std::vector<bool> buttons;
        const char* heading;
        const char* message;
    };
    // The first row expects the caller's own texts to survive, since that dialog leaves heading
    // and message alone; the quit and rating rows expect them replaced by fixed wording.
    const Case cases[] = {
        {"message", [](PopUpManager& p) { p.DisplayPopUp(); }, {true, false, false, false, false, false}, "caller's", "caller's"},
        {"quit", [](PopUpManager& p) { p.displayApplicationQuitPopup(); }, {false, true, true, false, false, false}, "Alert",
         "Are you sure you want to quit this game?"},
        {"rating", [](PopUpManager& p) { p.showRatingPopup(); }, {false, false, false, true, true, true}, "RATE THIS GAME",
         "How do you like this game? Help others by rating it on the AppStore"},
    };
    for (const Case& c : cases) {
        // One popup serves all three cases, so the texts are set again before each; otherwise a
        // row would see what the previous dialog wrote.
        popup->setTexts("caller's", "caller's");
        c.open(*popup);
        EXPECT_TRUE(popup->isOpen()) << c.what;
        EXPECT_EQ(popupButtons(), c.buttons) << c.what;
        EXPECT_EQ(heading(), c.heading) << c.what;
        EXPECT_EQ(message(), c.message) << c.what;
    }
}

TEST_F(Popups, OkPlaysTheCloseAnimationAndHidesTheDialogAfterAFifthOfASecond) {
    StateController* anim = closingController(popup->container.get(), "Close");
    popup->DisplayPopUp();
    popup->OKPressed();
    // The two steps bracket the 0.2 s wait: at 0.19 s the dialog is still open, at 0.21 s it is
    // gone.
    step(0.19);
    EXPECT_TRUE(anim->isInState("Closed"));
    EXPECT_TRUE(popup->isOpen());
    step(0.02);
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(Popups, ACloseAtTimeScaleZeroWaitsForTimeToRun) {
    popup->DisplayPopUp();
    engine.time().timeScale = 0;
    popup->OKPressed();
    // Fifty frames of 0.02 s make one unscaled second, five times the closing wait, so staying
    // open shows that the wait counts scaled time.
    for (int k = 0; k < 50; ++k) engine.frame(0.02);
    EXPECT_TRUE(popup->isOpen());
    engine.time().timeScale = 1;
    step(0.21);
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(Popups, NeverWritesTheChoiceBeforeClosing) {
    popup->showRatingPopup();
    popup->RatingNeverPressed();
    EXPECT_EQ(store.getInt("NeverRate"), 1);
    // Checked before any time passes: the choice is already flushed while the dialog is still
    // closing.
    EXPECT_EQ(store.pendingWrites(), 0u);
    EXPECT_TRUE(popup->isOpen());
    step(0.21);
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(Popups, ADialogOpenedWhileAnotherClosesStaysOpen) {
    popup->DisplayPopUp();
    popup->OKPressed();
    // Halfway through the 0.2 s close. The 0.5 s run after the second opening then passes the
    // moment when the first close would have switched the dialog off.
    step(0.1);
    popup->displayApplicationQuitPopup();
    step(0.5);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(heading(), "Alert");
}

TEST_F(Popups, QuitYesEndsTheApplication) {
    popup->displayApplicationQuitPopup();
    popup->quitGame();
    // Only the request is checked, so the test process itself keeps running.
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(Popups, ASecondCanvasDestroysItselfAtCreation) {
    Object* again = engine.createObject("PopupCanvas");
    again->addComponent<PopUpManager>();
    engine.frame(0.01);
    EXPECT_EQ(PopUpManager::instance.get(), popup);
    EXPECT_EQ(engine.findAllOfType<PopUpManager>(true).size(), 1u);
}

}  // namespace
}  // namespace sl
