/*
 * Deals damage at intervals to the player or an enemy inside the trigger: start() looks up the
 * player's component once, and onTriggerStay() tests a shared next-hit time and moves it on after
 * a hit.
 */
#include "game/world/volumes/DamageZone.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/enemies/CharacterDamage.h"
#include "game/player/FPSPlayer.h"
#include "game/world/volumes/volume_common.h"

namespace sl {

namespace {
constexpr int kEnemyBodyLayer = 13;
}

void DamageZone::describe(Describe<DamageZone>& d) {
    d.SL_FIELD(damage).SL_FIELD(delay).SL_FIELD(damageTime).SL_FIELD(FPSPlayerComponent);
    d.contentRule(&DamageZone::contentRules);
}

void DamageZone::contentRules(std::vector<std::string>& problems) const { requireTrigger(*this, problems); }

void DamageZone::start() {
    if (Object* p = findPlayerObject(*this)) FPSPlayerComponent = p->getComponent<FPSPlayer>();
}

void DamageZone::onTriggerStay(Collider& other) {
    const float now = gameNow(*this);
    if (isPlayerCollider(other) && damageTime < now) {
        if (FPSPlayer* p = FPSPlayerComponent.get()) {
            p->ApplyDamage(damage);
            // Moved only when damage was dealt, which also closes the enemy check below for this
            // call: a hit at 10 with a delay of 1.75 bars the next until after 11.75.
            damageTime = now + delay;
        }
    }
    if (other.object().layer() == kEnemyBodyLayer && damageTime < now)
        if (CharacterDamage* enemy = other.object().getComponent<CharacterDamage>()) {
            enemy->ApplyDamage(damage, Vec3(0), object().position());
            damageTime = now + delay;
        }
}

}  // namespace sl
