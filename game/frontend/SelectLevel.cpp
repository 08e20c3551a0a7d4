#include "game/frontend/SelectLevel.h"

#include "engine/anim/state_controller.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "game/frontend/PopUpManager.h"
#include "game/mission/LevelCompleted.h"
#include "game/monetization/AdsInappManager.h"
#include "game/monetization/CrossPromo.h"
#include "game/monetization/CrossPromotion.h"

#include <string>

namespace sl {

namespace {

int lockOf(int level) { return store().getInt("Level" + std::to_string(level) + "Locked"); }

}  // namespace

void SelectLevel::describe(Describe<SelectLevel>& d) {
    d.SL_FIELD(levelObjects).SL_FIELD(levelLocks).SL_FIELD(PopUpContainer);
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

void SelectLevel::start() { startRoutine(LevelPopUp()); }

void SelectLevel::update() {
    CheckLock();
    // Held, not pressed: every frame of a held key starts another fade until the menu loads.
    if (Input* in = Input::of(engine()); in && in->key(Key::Escape)) LevelCompleted::fadeTo("MainMenu");
}

Routine SelectLevel::LevelPopUp() {
    co_await wait(1.0);
    for (size_t k = 0; k < levelObjects.size(); ++k) {
        co_await wait(0.1);
        if (levelObjects[k]) levelObjects[k]->setActive(true);
    }
}

void SelectLevel::CheckLock() {
    for (size_t i = 0; i < levelLocks.size(); ++i) {
        if (!levelLocks[i]) continue;
        const int lock = lockOf(static_cast<int>(i) + 1);
        if (lock == 0)
            levelLocks[i]->setActive(false);
        else if (lock == 1)
            levelLocks[i]->setActive(true);
    }
}

void SelectLevel::LevelSelected(int num) {
    LevelCompleted::clickSound();
    const int lock = lockOf(num);
    if (lock == 0) {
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
