/*
 * Routes one hit to a damage component picked by the struck object's layer and tells the caller
 * whether a component took it. Enemies are handled in deliver itself, while both prop layers go on
 * to deliverToProp, which tests the layer again because it can also be called directly. Direction
 * and attacker position reach enemies only; props get the bare damage.
 */
#include "game/weapons/shot_receivers.h"

#include "engine/core/object.h"
#include "game/enemies/CharacterDamage.h"
#include "game/world/props/AppleFall.h"
#include "game/world/props/BreakableObject.h"
#include "game/world/props/ExplosiveObject.h"
#include "game/world/props/MineExplosion.h"

namespace sl::shot_receivers {

bool deliver(Object& hit, float damage, Vec3 direction, Vec3 attackerPos) {
    switch (hit.layer()) {
        case kEnemyLayer:
            if (CharacterDamage* enemy = hit.getComponent<CharacterDamage>()) {
                enemy->ApplyDamage(damage, direction, attackerPos);
                return true;
            }
            return false;
        case kLightPropLayer:
        case kPropLayer:
            return deliverToProp(hit, damage);
        default:
            return false;
    }
}

bool deliverToProp(Object& hit, float damage) {
    if (hit.layer() == kLightPropLayer) {
        if (AppleFall* apple = hit.getComponent<AppleFall>()) {
            apple->ApplyDamage(damage);
            return true;
        }
        return false;
    }
    if (hit.layer() != kPropLayer) return false;
    // The first component found takes the whole damage and ends the search, so an object with both
    // a breakable and an explosive passes hits to the breakable alone.
    if (BreakableObject* b = hit.getComponent<BreakableObject>()) {
        b->ApplyDamage(damage);
        return true;
    }
    if (ExplosiveObject* e = hit.getComponent<ExplosiveObject>()) {
        e->ApplyDamage(damage);
        return true;
    }
    if (MineExplosion* m = hit.getComponent<MineExplosion>()) {
        m->ApplyDamage(damage);
        return true;
    }
    return false;
}

}  // namespace sl::shot_receivers
