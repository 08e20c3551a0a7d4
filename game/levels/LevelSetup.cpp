/*
 * Hands this mission's number and objectives to the shared GameLogic on awake.
 */
#include "game/levels/LevelSetup.h"

#include "game/mission/GameLogic.h"

namespace sl {

void LevelSetup::describe(Describe<LevelSetup>& d) { d.SL_FIELD(level).SL_FIELD(objectives); }

void LevelSetup::awake() {
    GameLogic* logic = GameLogic::instance.get();
    if (!logic) return;
    if (level > 0) logic->level = level;
    if (!objectives.empty()) {
        logic->Objectives = objectives;
        // Must follow the assignment, so that it finds the new Objectives.
        logic->TypeTextSetter();
    }
}

}  // namespace sl
