/*
 * Builds the level grid from the mission scene and turns a choice into a stored level number and a
 * fade. start() trims and places the buttons, then starts LevelPopUp(), which activates them one
 * after another. The lock values in the store link the rest: CheckLock() sets the lock objects
 * from them each frame, and LevelSelected() reads them again to decide between the loading screen
 * and a dialog.
 */
#include "game/frontend/SelectLevel.h"

#include "engine/anim/state_controller.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/layout.h"
#include "game/frontend/PopUpManager.h"
#include "game/mission/LevelCompleted.h"
#include "game/monetization/AdsInappManager.h"
#include "game/monetization/CrossPromo.h"
#include "game/monetization/CrossPromotion.h"

#include <algorithm>
#include <string>

namespace sl {

namespace {

// Levels count from 1 here: level 3 reads "Level3Locked".
int lockOf(int level) { return store().getInt("Level" + std::to_string(level) + "Locked"); }

}  // namespace

void SelectLevel::describe(Describe<SelectLevel>& d) {
    d.SL_FIELD(levelObjects)
        .SL_FIELD(levelLocks)
        .SL_FIELD(PopUpContainer)
        .SL_FIELD(missionScene)
        .SL_FIELD(levelSpacing)
        .SL_FIELD(levelGridCentreY);
    d.op("LevelPopUp", &SelectLevel::LevelPopUp)
        .op("LevelSelected", &SelectLevel::LevelSelected)
        .op("ExitBtn", &SelectLevel::ExitBtn)
        .op("MoreGames", &SelectLevel::MoreGames)
        .op("RateUs", &SelectLevel::RateUs)
        .op("YesBtn", &SelectLevel::YesBtn)
        .op("ExitBtnAnim", &SelectLevel::ExitBtnAnim)
        .op("NoBtn", &SelectLevel::NoBtn)
        .op("CheckLock", &SelectLevel::CheckLock)
        .op("LevelBackPressed", &SelectLevel::LevelBackPressed);
}

void SelectLevel::start() {
    if (!missionScene.empty())
        showMissionLevels(std::max(0, sceneChildCount(missionScene, "Levels", LevelCompleted::kTestAreaTag)));
    startRoutine(LevelPopUp());
}

// With a count of zero, or more levels than there are buttons, the grid stays as the scene has it.
void SelectLevel::showMissionLevels(int count) {
    // The screen offers exactly the levels the mission scene holds: a button past them would
    // start a level that is not there.
    if (count <= 0 || static_cast<size_t>(count) > levelObjects.size()) return;
    for (size_t k = static_cast<size_t>(count); k < levelObjects.size(); ++k)
        if (levelObjects[k]) levelObjects[k]->setActive(false);
    // Cutting the hidden buttons from the list is what keeps them hidden, because LevelPopUp()
    // activates every entry that is left.
    levelObjects.resize(static_cast<size_t>(count));
    if (levelLocks.size() > levelObjects.size()) levelLocks.resize(levelObjects.size());
    // Centred rows of up to kPerRow, the rows centred on the grid's middle.
    constexpr int kPerRow = 6;
    // Rounds up: 8 levels give (8 + 5) / 6 = 2 rows.
    const int rows = (count + kPerRow - 1) / kPerRow;
    for (int k = 0; k < count; ++k) {
        UiRect* r = levelObjects[size_t(k)] ? levelObjects[size_t(k)]->getComponent<UiRect>() : nullptr;
        // A button without a UiRect is not moved, but its slot in the grid stays reserved because
        // positions come from k.
        if (!r) continue;
        const int row = k / kPerRow, inRow = std::min(kPerRow, count - row * kPerRow);
        // With 8 levels, row 0 holds 6, so its buttons run from -2.5 to 2.5 spacings; row 1 holds
        // 2, at -0.5 and 0.5. The rows sit half a vertical spacing either side of
        // levelGridCentreY.
        r->offset = {(float(k % kPerRow) - float(inRow - 1) * 0.5f) * levelSpacing.x,
                     levelGridCentreY + (float(row) - float(rows - 1) * 0.5f) * levelSpacing.y};
    }
}

void SelectLevel::update() {
    CheckLock();
    // Held, not pressed: every frame of a held key starts another fade until the menu loads.
    // While a dialog is up the back key closes it instead.
    if (PopUpManager* p = PopUpManager::instance.get(); p && p->isOpen()) return;
    if (PopUpContainer && PopUpContainer->activeInHierarchy()) return;
    if (Input* in = Input::of(engine()); in && in->menuBack()) LevelCompleted::fadeTo("MainMenu");
}

Routine SelectLevel::LevelPopUp() {
    co_await wait(1.0);
    // An empty entry still takes its 0.1 s. With 8 buttons the last one appears after about 1.0 +
    // 8 x 0.1 = 1.8 s.
    for (size_t k = 0; k < levelObjects.size(); ++k) {
        co_await wait(0.1);
        if (levelObjects[k]) levelObjects[k]->setActive(true);
    }
}

void SelectLevel::CheckLock() {
    for (size_t i = 0; i < levelLocks.size(); ++i) {
        if (!levelLocks[i]) continue;
        // Index 0 in levelLocks is level 1 in the store. A value other than 0 or 1 leaves the lock
        // object as it is.
        const int lock = lockOf(static_cast<int>(i) + 1);
        if (lock == 0)
            levelLocks[i]->setActive(false);
        else if (lock == 1)
            levelLocks[i]->setActive(true);
    }
}

void SelectLevel::LevelSelected(int num) {
    LevelCompleted::clickSound();
    // A value other than 0 or 1 gives the click sound and nothing more.
    const int lock = lockOf(num);
    if (lock == 0) {
        // The choice is stored and flushed before the fade is requested, so it is already in the
        // store when the next scene starts.
        store().setInt("levelSelected", num);
        store().flush();
        LevelCompleted::fadeTo("Loading");
        if (CrossPromotion* cp = CrossPromotion::instance.get()) cp->hideCPIcon();
        CrossPromo::HideCrossPromotionIcon();
    } else if (lock == 1) {
        if (PopUpManager* p = PopUpManager::instance.get()) {
            p->DisplayPopUp();
            p->setTexts("Sorry", "This level is locked. Please complete previous levels to unlock this level");
        }
    }
}

void SelectLevel::ExitBtn() {
    if (PopUpContainer) PopUpContainer->setActive(true);
}

void SelectLevel::YesBtn() { engine().requestQuit(0); }

void SelectLevel::NoBtn() { startRoutine(ExitBtnAnim()); }

Routine SelectLevel::ExitBtnAnim() {
    if (PopUpContainer)
        if (auto* c = PopUpContainer->getComponent<StateController>()) c->setTrigger("Quit");
    // The panel stays active for this half second so that the "Quit" animation has time to show;
    // until it is hidden, update() goes on ignoring the back key.
    co_await wait(0.5);
    if (PopUpContainer) PopUpContainer->setActive(false);
}

void SelectLevel::MoreGames() {
    LevelCompleted::clickSound();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->MoreGames();
}

void SelectLevel::RateUs() {
    LevelCompleted::clickSound();
    if (AdsInappManager* ads = LevelCompleted::adManager()) ads->RateUs();
}

void SelectLevel::LevelBackPressed() {
    LevelCompleted::clickSound();
    LevelCompleted::fadeTo("MainMenu");
}

}  // namespace sl
