// Registers the explosive, breakable and falling props for scene files.
#include "engine/core/describe.h"
#include "game/world/props/AppleFall.h"
#include "game/world/props/BreakableObject.h"
#include "game/world/props/ExplosiveObject.h"
#include "game/world/props/MineExplosion.h"

namespace sl {

void registerPropComponents();

void registerPropComponents() {
    auto& r = ClassRegistry::get();
    r.add<ExplosiveObject>();
    r.add<MineExplosion>();
    r.add<BreakableObject>();
    r.add<AppleFall>();
}

}  // namespace sl
