/*
 * Drives one shared dialog through open() and close(). The display methods choose their button
 * group through open(), which also cancels a close still waiting; the OK and rating answers go
 * through close(), which starts DisableContainer() to trigger the animation and hide the canvas
 * after a short wait. closing_ ties the two together: it holds the id of the routine that close()
 * started and is emptied when that ends or a new dialog opens.
 */
#include "game/frontend/PopUpManager.h"

#include "engine/anim/state_controller.h"
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "engine/store/store.h"

namespace sl {

Ref<PopUpManager> PopUpManager::instance;

namespace {

void show(const ObjectRef& o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void PopUpManager::describe(Describe<PopUpManager>& d) {
    d.SL_FIELD(popUpCanvas)
        .SL_FIELD(container)
        .SL_FIELD(popUpHeadingText)
        .SL_FIELD(popUpMessageText)
        .SL_FIELD(okButton)
        .SL_FIELD(appQuitYesButton)
        .SL_FIELD(appQuitNoButton)
        .SL_FIELD(rateYesButton)
        .SL_FIELD(rateLaterButton)
        .SL_FIELD(rateNeverButton);
    d.op("DisplayPopUp", &PopUpManager::DisplayPopUp)
        .op("OKPressed", &PopUpManager::OKPressed)
        .op("DisableContainer", &PopUpManager::DisableContainer)
        .op("displayApplicationQuitPopup", &PopUpManager::displayApplicationQuitPopup)
        .op("quitGame", &PopUpManager::quitGame)
        .op("showRatingPopup", &PopUpManager::showRatingPopup)
        .op("RatingYesPressed", &PopUpManager::RatingYesPressed)
        .op("RatingNeverPressed", &PopUpManager::RatingNeverPressed);
}

void PopUpManager::awake() { claimSingleInstance(this, instance); }

void PopUpManager::start() {
    // A duplicate that did not get the claim in awake() is not carried over, so scene changes
    // cannot pile up dialogs.
    if (instance.get() == this) engine().keepAcrossScenes(&object());
}

void PopUpManager::onDestroy() { releaseSingleInstance(this, instance); }

void PopUpManager::open(bool ok, bool quit, bool rate) {
    // A close still under way would otherwise hide this dialog when it ends.
    if (closing_) stopRoutine(closing_);
    closing_ = {};
    show(okButton, ok);
    show(appQuitYesButton, quit);
    show(appQuitNoButton, quit);
    show(rateYesButton, rate);
    show(rateLaterButton, rate);
    show(rateNeverButton, rate);
    show(popUpCanvas, true);
}

void PopUpManager::setTexts(const std::string& heading, const std::string& message) {
    if (popUpHeadingText) popUpHeadingText->setText(heading);
    if (popUpMessageText) popUpMessageText->setText(message);
}

// Reads the canvas's own flag, so the dialog still counts as open during its closing animation,
// until DisableContainer() hides it. The back key handling of the menus depends on this.
bool PopUpManager::isOpen() const { return popUpCanvas && popUpCanvas->activeSelf(); }

// Leaves the texts alone, so the previous dialog's words stay until the caller uses setTexts(), as
// SelectLevel does right after this call.
void PopUpManager::DisplayPopUp() { open(true, false, false); }

void PopUpManager::displayApplicationQuitPopup() {
    open(false, true, false);
    setTexts("Alert", "Are you sure you want to quit this game?");
}

void PopUpManager::showRatingPopup() {
    open(false, false, true);
    setTexts("RATE THIS GAME", "How do you like this game? Help others by rating it on the AppStore");
}

void PopUpManager::close() {
    // A second press during the animation restarts the wait, so close() never has two routines
    // pending.
    if (closing_) stopRoutine(closing_);
    closing_ = startRoutine(DisableContainer());
}

Routine PopUpManager::DisableContainer() {
    if (container)
        if (auto* c = container->getComponent<StateController>()) c->setTrigger("Close");
    co_await wait(0.2);
    show(popUpCanvas, false);
    // Forgets the finished routine, so a later open() or close() does not try to stop it.
    closing_ = {};
}

void PopUpManager::OKPressed() { close(); }

void PopUpManager::quitGame() { engine().requestQuit(0); }

void PopUpManager::RatingYesPressed() { close(); }

void PopUpManager::RatingNeverPressed() {
    store().setInt("NeverRate", 1);
    store().flush();
    close();
}

}  // namespace sl
