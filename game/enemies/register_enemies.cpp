// Registers the enemy soldiers' components for scene files.
#include "engine/core/describe.h"
#include "game/enemies/AI.h"
#include "game/enemies/AutoWayPoint.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/MonsterTrigger.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/RemoveBody.h"

namespace sl {

void registerEnemyComponents();

// A new enemy component needs its own line here before scene files can name it. GunNoise is a
// plain struct and not a component, so it has no entry.
void registerEnemyComponents() {
    auto& r = ClassRegistry::get();
    r.add<AI>();
    r.add<AutoWayPoint>();
    r.add<CharacterDamage>();
    r.add<RemoveBody>();
    r.add<NPCAttack>();
    r.add<MonsterTrigger>();
    r.add<MonsterItemTrap>();
}

}  // namespace sl
