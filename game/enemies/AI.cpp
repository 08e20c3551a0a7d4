#include "game/enemies/AI.h"

#include "engine/anim/clip_player.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/character_mover.h"
#include "game/enemies/AutoWayPoint.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace sl {

void AI::describe(Describe<AI>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(FPSWalker)
        .SL_FIELD(controller)
        .SL_FIELD(objectWithAnims)
        .SL_FIELD(randomSpawnChance)
        .SL_FIELD(runSpeed)
        .SL_FIELD(walkSpeed)
        .SL_FIELD(walkAnimSpeed)
        .SL_FIELD(runAnimSpeed)
        .SL_FIELD(speedAmt)
        .SL_FIELD(pushPower)
        .SL_FIELD(rotationSpeed)
        .SL_FIELD(targetPlayer)
        .SL_FIELD(shootRange)
        .SL_FIELD(attackRange)
        .SL_FIELD(listenRange)
        .SL_FIELD(shotDuration)
        .SL_FIELD(shootAnimSpeed)
        .SL_FIELD(attackRangeAmt)
        .SL_FIELD(sneakRangeMod)
        .SL_FIELD(shootAngle)
        .SL_FIELD(dontComeCloserRange)
        .SL_FIELD(delayShootTime)
        .SL_FIELD(eyeHeight)
        .SL_FIELD(pickNextWaypointDistance)
        .SL_FIELD(target)
        .SL_FIELD(lastSearchTime)
        .SL_FIELD(targetDistance)
        .SL_FIELD(pursueTarget)
        .SL_FIELD(lastVisiblePlayerPosition)
        .SL_FIELD(timeout)
        .SL_FIELD(heardPlayer)
        .SL_FIELD(myTransform)
        .SL_FIELD(doPatrol)
        .SL_FIELD(patrolOnce)
        .SL_FIELD(walkOnPatrol)
        .SL_FIELD(curWayPoint)
        .SL_FIELD(firstWayPoint)
        .SL_FIELD(searchMask)
        .SL_FIELD(countBackwards);
}

void AI::stopBehaviour() {
    stopped_ = true;
    stopAllRoutines();
}

void AI::crossFadeAll(std::string_view clip, float fade) {
    if (players_.empty()) {
        Object* anims = objectWithAnims ? objectWithAnims.get() : &object();
        for (ClipPlayer* p : anims->getComponentsInChildren<ClipPlayer>(true)) players_.push_back(p);
    }
    for (const Ref<ClipPlayer>& p : players_)
        if (ClipPlayer* cp = p.get())
            for (const ClipState& s : cp->states())
                if (s.name() == clip) {
                    cp->crossFade(clip, fade);
                    break;
                }
}

}  // namespace sl
