// Registers the pickups, the weapon respawner and the HUD's use prompt for scene files.
#include "engine/core/describe.h"
#include "game/world/pickups/AmmoPickup.h"
#include "game/world/pickups/FoodPickup.h"
#include "game/world/pickups/HealthPickup.h"
#include "game/world/pickups/UsePrompt.h"
#include "game/world/pickups/WeaponPickup.h"
#include "game/world/pickups/WeaponSpawn.h"

namespace sl {

void registerPickupComponents();

void registerPickupComponents() {
    auto& r = ClassRegistry::get();
    r.add<AmmoPickup>();
    r.add<HealthPickup>();
    r.add<WeaponPickup>();
    r.add<FoodPickup>();
    r.add<DrinkPickup>();
    r.add<WeaponSpawn>();
    r.add<UsePrompt>();
}

}  // namespace sl
