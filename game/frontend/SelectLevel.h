// The level selection: reveals the level buttons one after another, keeps each lock icon in
// step with the stored lock state, starts a playable level through the loading screen, explains
// a locked one in a popup, and has its own exit confirmation.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

#include <string>
#include <vector>

namespace sl {

class SelectLevel final : public Component {
    SL_COMPONENT(SelectLevel)
public:
    std::vector<ObjectRef> levelObjects;  // the level buttons, switched on one by one
    std::vector<ObjectRef> levelLocks;    // element i belongs to level i + 1
    ObjectRef PopUpContainer;             // the exit confirmation; trigger "Quit" closes it
    // The scene whose "Levels" children are the levels offered; empty: every button is offered.
    std::string missionScene = "MainGame";
    // Where the level buttons go once trimmed to the mission scene's levels (canvas units).
    Vec2 levelSpacing{280, 300};
    float levelGridCentreY = 110;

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
    // Keeps the first `count` level buttons (hiding the rest) and lays them out in centred rows.
    void showMissionLevels(int count);
};

}  // namespace sl
