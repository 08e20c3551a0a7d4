// The level selection: reveals the level buttons one after another, keeps each lock icon in
// step with the stored lock state, starts a playable level through the loading screen, explains
// a locked one in a popup, and has its own exit confirmation.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"

#include <vector>

namespace sl {

class SelectLevel final : public Component {
    SL_COMPONENT(SelectLevel)
public:
    std::vector<ObjectRef> levelObjects;  // the level buttons, switched on one by one
    std::vector<ObjectRef> levelLocks;    // element i belongs to level i + 1
    ObjectRef PopUpContainer;             // the exit confirmation; trigger "Quit" closes it

    static void describe(Describe<SelectLevel>& d);
    void start() override;
    void update() override;

    Routine LevelPopUp();
    void LevelSelected(int num);
    void ExitBtn();
    void MoreGames();
    void RateUs();
    void YesBtn();
    Routine ExitBtnAnim();
    void NoBtn();
    void CheckLock();
    void LevelBackPressed();
};

}  // namespace sl
