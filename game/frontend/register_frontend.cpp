// Registers the menus, the popups, the result screens and the promotion components.
#include "engine/core/describe.h"
#include "game/frontend/ArmoryUIManager.h"
#include "game/frontend/HudLayout.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/frontend/PopUpManager.h"
#include "game/frontend/PopupAnimator.h"
#include "game/frontend/SelectLevel.h"
#include "game/frontend/SettingsScreen.h"
#include "game/mission/LevelCompleted.h"
#include "game/mission/LevelFailed.h"
#include "game/mission/MissionSummary.h"
#include "game/monetization/CrossPromo.h"
#include "game/monetization/CrossPromotion.h"

namespace sl {

// Puts the types into the shared ClassRegistry, each one once. SoundManager, SplashManager and the
// other start-up components are added by registerStartupComponents instead, and no type is in both
// lists.
void registerFrontendComponents() {
    auto& r = ClassRegistry::get();
    r.add<PopUpManager>();
    r.add<PopupAnimator>();
    r.add<MainMenuUIManager>();
    r.add<SelectLevel>();
    r.add<ArmoryUIManager>();
    // GunCard, GunPreview and ControlEditor have no include named after them; their declarations
    // arrive through the other headers.
    r.add<GunCard>();
    r.add<GunPreview>();
    r.add<SettingsScreen>();
    r.add<HudLayout>();
    r.add<ControlEditor>();
    r.add<LevelCompleted>();
    r.add<MissionSummary>();
    r.add<LevelFailed>();
    r.add<CrossPromo>();
    r.add<CrossPromotion>();
}

}  // namespace sl
