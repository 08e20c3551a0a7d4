#include "game/weapons/shot_receivers.h"

#include "engine/core/object.h"
#include "game/enemies/CharacterDamage.h"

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
            // Apples, breakables, barrels and mines arrive with the props; until then a hit on
            // their layers only pushes and shows its effects.
            return false;
        default:
            return false;
    }
}

}  // namespace sl::shot_receivers
