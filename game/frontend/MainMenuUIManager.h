// The main menu: starts the menu music, shows the banner and the promotion icons, offers Play,
// More Games, Rate Us and Privacy Policy (and the Armory and Settings), and asks before quitting on the back key.
#pragma once

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace sl {

class MainMenuUIManager final : public Component {
    SL_COMPONENT(MainMenuUIManager)
public:
    ObjectRef mainMenu;  // the back key acts only while this panel is active in the hierarchy
    ObjectRef audio;     // the menu's audio source; not read

    static void describe(Describe<MainMenuUIManager>& d);
    void start() override;
    void update() override;

    void PlayPressed();
    Routine LoadSceneWithAd();
    void MoreGamesPressed();
    void RateUsPressed();
    void PrivacyPolicyPressed();
    // Between missions: the armory and the settings screen.
    void ArmoryPressed();
};

}  // namespace sl
