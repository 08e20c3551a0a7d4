// Registers the world volumes and movers for scene files (the dragging tool, which sits on the
// player, is registered with the player).
#include "engine/core/describe.h"
#include "game/world/volumes/DamageZone.h"
#include "game/world/volumes/EdgeClimbTrigger.h"
#include "game/world/volumes/ElevatorCrushCollider.h"
#include "game/world/volumes/InstantDeathCollider.h"
#include "game/world/volumes/Ladder.h"
#include "game/world/volumes/MovingElevator.h"
#include "game/world/volumes/MovingPlatform.h"
#include "game/world/volumes/WaterZone.h"

namespace sl {

void registerVolumeComponents();

void registerVolumeComponents() {
    auto& r = ClassRegistry::get();
    r.add<Ladder>();
    r.add<EdgeClimbTrigger>();
    r.add<EdgeClimbTriggerActivate>();
    r.add<WaterZone>();
    r.add<DamageZone>();
    r.add<InstantDeathCollider>();
    r.add<ElevatorCrushCollider>();
    r.add<MovingPlatform>();
    r.add<MovingElevator>();
}

}  // namespace sl
