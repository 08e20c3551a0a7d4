/*
 * Enters the ambience components in the class registry in one call, together with LevelSetup and
 * SoldierFigure, which live under game/levels but are registered here as well.
 */
#include "engine/core/describe.h"
#include "game/ambience/DayNightLight.h"
#include "game/ambience/LevelSoundscape.h"
#include "game/ambience/LightBeam.h"
#include "game/ambience/LightWall.h"
#include "game/ambience/ScrollingWater.h"
#include "game/levels/LevelSetup.h"
#include "game/levels/SoldierFigure.h"

namespace sl {

void registerAmbienceComponents() {
    ClassRegistry& r = ClassRegistry::get();
    r.add<DayNightLight>();
    r.add<LevelSoundscape>();
    r.add<LightBeam>();
    r.add<LightWall>();
    r.add<ScrollingWater>();
    r.add<LevelSetup>();
    r.add<SoldierFigure>();
}

}  // namespace sl
