// The bridge between the touch screen and the player: the joystick and look pad write their axis
// values here, the HUD buttons call the press and release operations, and each frame the
// joystick is turned into direction holds and the sniper scope is kept in step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

#include <string_view>

namespace sl {

class InputControl;
class FPSPlayer;
class WeaponBehavior;
class Ironsights;

class FPSPlayerController final : public Component {
    SL_COMPONENT(FPSPlayerController)
public:
    // Written by the touch controls (joystick: -1..1; look pad: pixels of the latest drag).
    float xValue = 0;
    float yValue = 0;
    float xLook = 0;
    float yLook = 0;
    ObjectRef player;
    ObjectRef WeaponsHolder;
    ObjectRef fpsWeaponContainer;
    ObjectRef sniperRetcile;
    ObjectRef Scope;
    ObjectRef PlayerUI;
    // The HUD's scope button: offered only while the current weapon can zoom.
    ObjectRef ScopeButton;
    bool fireHold = false;
    bool jumpHold = false;
    bool jumpPress = false;
    bool reloadPress = false;
    bool changeWeapon = false;
    bool actionPress = false;
    bool sprintHold = false;
    // Held while the HUD's crouch button is down: phones have no crouch key.
    bool crouchHold = false;
    bool HolsterPress = false;
    // The HUD's carry buttons: a tap picks a loose object up and the next lets it go (a thumb
    // cannot hold a button and look at once); the throw button flings it while held.
    bool moveObjectHold = false;
    bool throwObjectHold = false;
    // The scene's FPSPlayer, found at creation (empty when the rig has none).
    Ref<FPSPlayer> FpsPlayerScript;
    bool firsttime = true;

    static void describe(Describe<FPSPlayerController>& d);
    void awake() override;
    void update() override;

    // --- HUD entry points ---
    void OnPointerDownShootButton() { fireHold = true; }
    void OnPointerUpShootButton() { fireHold = false; }
    void OnPointerDownJumpButton() { jumpHold = true; }
    void OnPointerUpJumpButton() { jumpHold = false; }
    void OnPointerDownSprintButton() { sprintHold = true; }
    void OnPointerUpSprintButton() { sprintHold = false; }
    void OnPointerDownCrouchButton() { crouchHold = true; }
    void OnPointerUpCrouchButton() { crouchHold = false; }
    void OnPointerDownActionButton() { actionPress = true; }
    void OnPointerUpActionButton() { actionPress = false; }
    void MoveObjectPressed() { moveObjectHold = !moveObjectHold; }
    void OnPointerDownThrowButton() { throwObjectHold = true; }
    void OnPointerUpThrowButton() { throwObjectHold = false; }
    void OnPointerDownHolsterButton();
    void OnPointerUpHolsterButton();
    void JumpButtonPressed();
    void ReloadButtonPressed();
    void ChangeWeaponPressed();
    // Starts the equip sequence: after 2 s a weapon change and the unbought-gun pass.
    Routine Equip();
    void ZoomBtn();
    void SniperOnScroll();
    void ListenerMethod(Vec2 vectorvalue);

    // --- per-frame steps ---
    void CheckGun();
    void JoystickControl();
    // Whether the current weapon can zoom (its `canZoom`); false with no weapon.
    bool scopeOffered() const;

    // --- timed sequences ---
    Routine MakeJumpFalse();
    Routine MakeReloadFalse();
    Routine MakeChangeWeaponFalse();
    Routine startChange();

    // The controller on "GameManager" (null when there is none).
    static FPSPlayerController* find(Engine& e);
    // The same, kept in `cache` for readers that ask every frame; looked up again only once the
    // cached one is gone or inactive.
    static FPSPlayerController* find(Engine& e, Ref<FPSPlayerController>& cache);

    int scrollSubscriptions() const { return scrollSubscriptions_; }

private:
    InputControl* playerInput() const;
    WeaponBehavior* currentWeapon() const;
    Ironsights* playerIronsights() const;
    void cancelScope();
    bool* zoomedFlag();
    int scrollSubscriptions_ = 0;
    bool zoomedFallback_ = false;  // the scope state when the rig has no FPSPlayer
};

}  // namespace sl
