// The game's one modal dialog: a heading, a message and six buttons of which each kind of dialog
// shows its own subset (plain message, quit confirmation, rating request), with a closing
// animation. One instance, alive across scenes, on "PopupCanvas".
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"

#include <string>

namespace sl {

class PopUpManager final : public Component {
    SL_COMPONENT(PopUpManager)
public:
    static Ref<PopUpManager> instance;

    ObjectRef popUpCanvas;  // the dialog as a whole
    ObjectRef container;    // the panel; its StateController has the trigger "Close"
    Ref<Text> popUpHeadingText;
    Ref<Text> popUpMessageText;
    ObjectRef okButton;
    ObjectRef appQuitYesButton;
    ObjectRef appQuitNoButton;
    ObjectRef rateYesButton;
    ObjectRef rateLaterButton;
    ObjectRef rateNeverButton;

    static void describe(Describe<PopUpManager>& d);
    void awake() override;
    void start() override;
    void onDestroy() override;

    void DisplayPopUp();
    void OKPressed();
    Routine DisableContainer();
    void displayApplicationQuitPopup();
    void quitGame();
    void showRatingPopup();
    void RatingYesPressed();
    void RatingNeverPressed();

    // For callers that set the texts themselves (the level selection, the result screens).
    void setTexts(const std::string& heading, const std::string& message);
    bool isOpen() const;

private:
    // Shows the dialog with the given buttons; the order is ok, quit yes/no, rate yes/later/never.
    void open(bool ok, bool quit, bool rate);
    void close();

    RoutineId closing_;
};

}  // namespace sl
