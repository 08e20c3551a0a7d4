/*
 * Keeps health and ammunition as plain numbers that its operations change; damage that empties the
 * health leads to PlayerDied(), which writes a log line.
 */
#include "game/mission/HealthAndAmmoSystem.h"

#include "engine/core/log.h"
#include "engine/ui/text.h"

namespace sl {

Ref<HealthAndAmmoSystem> HealthAndAmmoSystem::instance;

void HealthAndAmmoSystem::describe(Describe<HealthAndAmmoSystem>& d) {
    d.SL_FIELD(maxHealth)
        .SL_FIELD(currentHealth)
        .SL_FIELD(ammoText)
        .SL_FIELD(healthText)
        .SL_FIELD(currentAmmo)
        .SL_FIELD(totalAmmo)
        .SL_FIELD(magSize);
    d.op("ReloadAmmo", &HealthAndAmmoSystem::ReloadAmmo)
        .op("Fired", &HealthAndAmmoSystem::Fired)
        .op("TakeDamage", &HealthAndAmmoSystem::TakeDamage)
        .op("PlayerDied", &HealthAndAmmoSystem::PlayerDied);
}

void HealthAndAmmoSystem::awake() {
    // The first component to wake keeps the slot.
    if (!instance) instance = this;
}

void HealthAndAmmoSystem::ReloadAmmo() {
    // With a magazine of 30 holding 12, need is 18; a reserve of 50 then drops to 32. A reserve of
    // 10 would change nothing.
    const int need = magSize - currentAmmo;
    if (need <= 0 || totalAmmo < need) return;  // a full magazine or not enough for one: no partial reload
    currentAmmo = magSize;
    totalAmmo -= need;
}

void HealthAndAmmoSystem::Fired() { --currentAmmo; }

void HealthAndAmmoSystem::TakeDamage(int amount) {
    currentHealth -= static_cast<float>(amount);
    if (currentHealth <= 0) PlayerDied();
}

void HealthAndAmmoSystem::PlayerDied() { log::info("PlayerDeath"); }

}  // namespace sl
