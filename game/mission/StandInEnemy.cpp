/*
 * Turns the first "Die" into one RobotKilled call; the flag is set before the call, so a repeat
 * returns at once, even a nested one.
 */
#include "game/mission/StandInEnemy.h"

#include "engine/core/log.h"
#include "game/mission/GameLogic.h"

namespace sl {

void StandInEnemy::describe(Describe<StandInEnemy>& d) {
    d.SL_FIELD(dead);
    d.op("Die", &StandInEnemy::Die);
}

void StandInEnemy::Die() {
    if (dead) return;
    dead = true;
    if (GameLogic::instance)
        GameLogic::instance->RobotKilled();
    else
        log::warn("StandInEnemy: no mission controller to report the kill to");
}

}  // namespace sl
