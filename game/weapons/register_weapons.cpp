// Registers the player's weapon rack, weapons, aiming and shot effects for scene files.
#include "engine/core/describe.h"
#include "game/weapons/GunSway.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"

namespace sl {

void registerWeaponComponents() {
    auto& r = ClassRegistry::get();
    r.add<PlayerWeapons>();
    r.add<WeaponBehavior>();
    r.add<Ironsights>();
    r.add<GunSway>();
    r.add<WeaponEffects>();
    r.add<FadeOutDecals>();
    r.add<ShellEjection>();
    r.add<BulletLogic>();
    r.add<FlashDestroy>();
}

}  // namespace sl
