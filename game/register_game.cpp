/*
 * Gathers the registration functions of the game's areas into one call that fills the class
 * registry. Nine of them are declared here by hand, so a renamed one shows up only at link time;
 * GlobalGameObject is added directly.
 */
#include "game/register_game.h"

#include "engine/core/describe.h"
#include "game/frontend/register_startup.h"
#include "game/mission/GlobalGameObject.h"

namespace sl {

void registerMissionComponents();
void registerFrontendComponents();
void registerPlayerComponents();
void registerWeaponComponents();
void registerEnemyComponents();
void registerPropComponents();
void registerPickupComponents();
void registerVolumeComponents();
void registerAmbienceComponents();

void registerGameComponents() {
    ClassRegistry::get().add<GlobalGameObject>();
    registerStartupComponents();
    registerFrontendComponents();
    registerMissionComponents();
    registerPlayerComponents();
    registerWeaponComponents();
    registerEnemyComponents();
    registerPropComponents();
    registerPickupComponents();
    registerVolumeComponents();
    registerAmbienceComponents();
}

}  // namespace sl
