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
void registerAmbienceComponents();

void registerGameComponents() {
    ClassRegistry::get().add<GlobalGameObject>();
    registerStartupComponents();
    registerFrontendComponents();
    registerMissionComponents();
    registerPlayerComponents();
    registerWeaponComponents();
    registerEnemyComponents();
    registerAmbienceComponents();
}

}  // namespace sl
