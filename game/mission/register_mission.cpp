// Registers the mission flow's components and the player's touch bridge, input mapping,
// re-centring and HUD readouts.
#include "engine/core/describe.h"
#include "game/mission/EnemyIndicator.h"
#include "game/mission/GameLogic.h"
#include "game/mission/HealthAndAmmoSystem.h"
#include "game/mission/MainGameUIManager.h"
#include "game/player/AmmoText.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/HealthText.h"
#include "game/player/HelpText.h"
#include "game/player/HungerText.h"
#include "game/player/InputControl.h"
#include "game/player/LevelLoadFade.h"
#include "game/player/PainFade.h"
#include "game/player/ThirstText.h"
#include "game/player/WorldRecenter.h"

namespace sl {

void registerMissionComponents();

// A new mission or player component needs its include above and a line here. StandInEnemy and
// MissionSummary are not in this list, so this call does not register them.
void registerMissionComponents() {
    // Bound by reference so that the add calls reach the shared registry itself; a plain auto
    // would ask for a copy, and the types would be added to that.
    auto& r = ClassRegistry::get();
    r.add<GameLogic>();
    r.add<MainGameUIManager>();
    r.add<HealthAndAmmoSystem>();
    r.add<EnemyIndicator>();
    r.add<FPSPlayerController>();
    r.add<InputControl>();
    r.add<WorldRecenter>();
    r.add<AmmoText>();
    r.add<HealthText>();
    r.add<HungerText>();
    r.add<ThirstText>();
    r.add<HelpText>();
    r.add<PainFade>();
    r.add<LevelLoadFade>();
}

}  // namespace sl
