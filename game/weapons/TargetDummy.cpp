/*
 * Records each hit on a target and takes the damage off its hit points, sending "Die" when they
 * run out.
 */
#include "game/weapons/TargetDummy.h"

#include "engine/core/object.h"

namespace sl {

void TargetDummy::describe(Describe<TargetDummy>& d) {
    d.SL_FIELD(hitPoints)
        .SL_FIELD(lastDamage)
        .SL_FIELD(lastDirection)
        .SL_FIELD(lastAttackerPos)
        .SL_FIELD(hits)
        .SL_FIELD(dead);
}

void TargetDummy::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos) {
    lastDamage = damage;
    lastDirection = attackDir;
    lastAttackerPos = attackerPos;
    ++hits;
    // Later hits are still recorded above, but cannot send "Die" again.
    if (dead) return;
    hitPoints -= damage;
    if (hitPoints <= 0) {
        dead = true;
        object().send("Die");
    }
}

}  // namespace sl
