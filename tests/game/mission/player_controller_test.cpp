// [mission][player] The touch bridge: the joystick rules, the scope toggle and zoom strip, the
// timed press flags, the one-time ammunition top-up, the scope HUD and the unbought guns.
#include "engine/core/log.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "tests/game/mission/mission_fixture.h"

namespace sl::mission_test {
namespace {

// Exercises the controller behind the on-screen buttons against a small player rig. SetUp puts
// InputControl, Ironsights and FPSPlayer on the player and builds six weapons twice, once in the
// weapon container and once as models in the holder. The tests call the button and stick handlers
// directly and read the effect from the rig, stepping frames only where a timer, a routine or the
// per-frame update is involved. The last test drops the rig and uses the plain mission fixture, to
// show that the controller copes without it.
class PlayerControllerTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        playerObj = obj("Player");
        input = playerObj->addComponent<InputControl>();
        sights = playerObj->addComponent<Ironsights>();
        fpsPlayer = playerObj->addComponent<FPSPlayer>();
        Object* container = obj("Weapons", playerObj);
        holder = obj("Models", playerObj);
        // The order matters, as tests address weapons by index: Rifle is 2, Shotgun 3 and Sniper
        // 4.
        for (const char* n : {"Knife", "Pistol", "Rifle", "Shotgun", "Sniper", "Launcher"}) {
            Object* w = obj(n, container);
            // Only the container's weapons are kept in this list. The models created below carry a
            // separate WeaponBehavior with its own ammunition.
            weapons.push_back(w->addComponent<WeaponBehavior>());
            obj(n, holder)->addComponent<WeaponBehavior>();
        }
        scopeOverlay = obj("SniperScope");
        scopeHud = obj("ScopeIcon");
        hud = obj("PlayerUI");
        scopeOverlay->setActive(false);
        Object* gm = obj("GameManager");
        // Kept inactive until every field is set, so the controller wakes up with its links in
        // place. The top-up of the first weapon at creation relies on the container being known by
        // then.
        gm->setActive(false);
        controller = gm->addComponent<FPSPlayerController>();
        controller->player = playerObj;
        controller->fpsWeaponContainer = container;
        controller->WeaponsHolder = holder;
        controller->sniperRetcile = scopeOverlay;
        controller->Scope = scopeHud;
        controller->PlayerUI = hud;
        gm->setActive(true);
    }

    std::vector<WeaponBehavior*> weapons;
    Object *holder = nullptr, *scopeOverlay = nullptr, *scopeHud = nullptr, *hud = nullptr;
    Ironsights* sights = nullptr;
    FPSPlayer* fpsPlayer = nullptr;
};

TEST_F(PlayerControllerTest, AtCreationTheFirstWeaponIsToppedUpAndTheScenesPlayerIsFound) {
    // No frame has run yet, so the 30 rounds come from the activation in SetUp alone.
    EXPECT_EQ(weapons[0]->ammo, 30);
    EXPECT_EQ(weapons[1]->ammo, 0);
    EXPECT_EQ(controller->FpsPlayerScript.get(), fpsPlayer);
}

struct StickCase {
    const char* name;
    float x, y;
    bool left, right, forward, back, sprint, cancelsScope;
};

TEST_F(PlayerControllerTest, JoystickRulesSetTheDirectionHoldsAndCancelTheScope) {
    const StickCase cases[] = {
        {"full forward push asks for sprint", 0, 0.95f, false, false, true, false, true, true},
        {"0.9 is not past the sprint line", 0, 0.9f, false, false, true, false, false, true},
        {"left", -0.4f, 0, true, false, false, false, false, true},
        {"right and back", 0.3f, -0.7f, false, true, false, true, false, true},
        {"centred changes nothing", 0, 0, false, false, false, false, false, false},
        {"a jump's 2.0 reads as forward and sprint", 0, 2.0f, false, false, true, false, true, true},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case because the stick sets holds but does not take sprint back; a
        // leftover would spoil the next row.
        input->leftHold = input->rightHold = input->forwardHold = input->backHold = input->sprintHold = false;
        // Each row starts with the scope up and the HUD hidden, so a cancelled scope shows as a
        // change and a centred stick as none.
        fpsPlayer->zoomed = true;
        scopeOverlay->setActive(true);
        hud->setActive(false);
        controller->xValue = c.x;
        controller->yValue = c.y;
        controller->JoystickControl();
        EXPECT_EQ(input->leftHold, c.left);
        EXPECT_EQ(input->rightHold, c.right);
        EXPECT_EQ(input->forwardHold, c.forward);
        EXPECT_EQ(input->backHold, c.back);
        EXPECT_EQ(input->sprintHold, c.sprint);
        EXPECT_EQ(fpsPlayer->zoomed, !c.cancelsScope);
        EXPECT_EQ(scopeOverlay->activeSelf(), !c.cancelsScope);
        EXPECT_FALSE(hud->activeSelf());  // the stick never brings the HUD back
    }
}

TEST_F(PlayerControllerTest, SprintSetByTheStickIsNotClearedByIt) {
    controller->yValue = 1;
    controller->JoystickControl();
    // 0.2 is far below the sprint line of 0.9, yet the hold stays. No frame is stepped, as
    // InputControl would then copy the controller's own sprintHold over it.
    controller->yValue = 0.2f;
    controller->JoystickControl();
    EXPECT_TRUE(input->sprintHold);
}

TEST_F(PlayerControllerTest, TheScopeButtonTogglesOverlayAndHudAndSetsTheZoom) {
    // Any value but 20 will do, so that the 20 below is known to be written by the button. It is
    // the same pair, 20 and 0.3, that the zoom strip gives at its 0 end.
    weapons[0]->zoomFOV = 60;
    controller->ZoomBtn();
    EXPECT_TRUE(fpsPlayer->zoomed);
    EXPECT_TRUE(scopeOverlay->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_EQ(weapons[0]->zoomFOV, 20.0f);
    EXPECT_EQ(sights->zoomSensitivity, 0.3f);
    controller->ZoomBtn();
    EXPECT_FALSE(fpsPlayer->zoomed);
    EXPECT_FALSE(scopeOverlay->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
}

struct StripCase {
    float y;
    float fov;
    float sensitivity;
};

// The field of view is 20 - 18 * y, so 0.5 gives 11 and 1.2 gives -1.6. The sensitivity goes down
// in steps: 0.3 at the bottom, 0.2 from 0.3 on, 0.1 from 0.6 on and 0.03 at 1 and beyond. The x
// value has no influence.
TEST_F(PlayerControllerTest, TheZoomStripSetsFieldOfViewAndSensitivityByBand) {
    const StripCase cases[] = {
        {0.5f, 11.0f, 0.2f}, {0.8333f, 5.0006f, 0.1f}, {1.0f, 2.0f, 0.03f}, {0.0f, 20.0f, 0.3f},
        {0.3f, 14.6f, 0.2f}, {0.6f, 9.2f, 0.1f},       {1.2f, -1.6f, 0.03f}};  // past the end: not clamped
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.y);
        // A value outside the table, so a band that failed to write would show up.
        sights->zoomSensitivity = 9;
        controller->ListenerMethod({0.25f, c.y});
        EXPECT_NEAR(weapons[0]->zoomFOV, c.fov, 1e-3f);
        EXPECT_FLOAT_EQ(sights->zoomSensitivity, c.sensitivity);
    }
    log::Capture cap;
    controller->ListenerMethod({0, 0.5f});
    // The number is logged in its shortest form, 11 and not 11.0, followed by a space.
    EXPECT_TRUE(cap.contains("<color=red> <b>11 </b> </color>"));
}

TEST_F(PlayerControllerTest, PressFlagsFallBackAfterTheirWindowsAndASecondTapDoesNotExtendIt) {
    controller->ReloadButtonPressed();
    controller->JumpButtonPressed();
    controller->ChangeWeaponPressed();
    run(0.25);
    // After 0.25 s the jump flag has run out but the weapon change has not; that one is gone by
    // 0.55 s.
    EXPECT_FALSE(controller->jumpPress);
    EXPECT_TRUE(controller->changeWeapon);
    run(0.3);
    EXPECT_FALSE(controller->changeWeapon);
    run(0.45);  // 1 s after the first tap
    controller->ReloadButtonPressed();
    // Brings the clock to 2.85 s after the first tap, with the flag still up; 0.1 s later it is
    // down. Had the tap at 1 s restarted the window, it would have lasted to about 3.9 s.
    run(1.85);
    EXPECT_TRUE(controller->reloadPress);
    run(0.1);  // 2.9 s after the first tap
    EXPECT_FALSE(controller->reloadPress);
}

TEST_F(PlayerControllerTest, HoldButtonsFollowPressAndRelease) {
    controller->OnPointerDownShootButton();
    controller->OnPointerDownSprintButton();
    controller->OnPointerDownHolsterButton();
    controller->OnPointerDownActionButton();
    controller->OnPointerDownJumpButton();
    EXPECT_TRUE(controller->fireHold && controller->sprintHold && controller->actionPress && controller->jumpHold);
    // This hold lives on the player's InputControl, not on the controller, and is written at once,
    // since no frame has run.
    EXPECT_TRUE(input->zoomHold);
    controller->OnPointerUpShootButton();
    controller->OnPointerUpSprintButton();
    controller->OnPointerUpHolsterButton();
    controller->OnPointerUpActionButton();
    controller->OnPointerUpJumpButton();
    EXPECT_FALSE(controller->fireHold || controller->sprintHold || controller->actionPress || controller->jumpHold);
    EXPECT_FALSE(input->zoomHold);
}

TEST_F(PlayerControllerTest, TheFirstActiveModelIsToppedUpOnceAndTheSniperShowsTheScopeHud) {
    auto models = holder->children();
    // No frame has run before this, so the Sniper is the first active model the controller meets
    // and gets the single top-up.
    for (Object* m : models) m->setActive(m->name() == "Sniper");
    frames(1);
    EXPECT_EQ(models[4]->getComponent<WeaponBehavior>()->ammo, 30);
    EXPECT_TRUE(scopeHud->activeSelf());
    models[4]->setActive(false);
    models[2]->setActive(true);
    frames(1);
    // The scope icon follows the active model on every frame, unlike the ammunition, which is
    // given once.
    EXPECT_FALSE(scopeHud->activeSelf());
    EXPECT_EQ(models[2]->getComponent<WeaponBehavior>()->ammo, 0);  // the top-up happens once
}

TEST_F(PlayerControllerTest, EquipChangesWeaponAfterTwoSecondsAndDropsTheGunsNotBought) {
    auto* rack = obj("Rack")->addComponent<PlayerWeapons>();
    // The index in this list ties a weapon to its purchase key: gun3Purchased belongs to entry 3,
    // the Shotgun.
    for (auto* w : weapons) rack->weaponOrder.push_back(&w->object());
    store_.setInt("gun3Purchased", 1);
    controller->startRoutine(controller->Equip());
    // Stops just short of the 2 s delay; the next 0.1 s crosses it, and the ownership flags are
    // read a little after that.
    run(1.95);
    EXPECT_FALSE(controller->changeWeapon);
    run(0.1);
    EXPECT_TRUE(controller->changeWeapon);
    run(0.1);
    std::vector<bool> owned;
    for (auto* w : weapons) owned.push_back(w->haveWeapon);
    // Entry 0 is kept although no purchase was stored for it. Of the others only entry 3 was
    // bought, so the rest are dropped.
    EXPECT_EQ(owned, (std::vector<bool>{true, false, false, true, false, false}));
    run(0.5);
    // About 0.6 s after it rose, the flag has fallen back by itself.
    EXPECT_FALSE(controller->changeWeapon);
}

using BareControllerTest = MissionTest;

TEST_F(BareControllerTest, WithoutTheRigComponentsTheScopeStillTogglesAndNothingElseIsTouched) {
    Object* overlay = obj("SniperScope");
    overlay->setActive(false);
    auto* bare = obj("GameManager")->addComponent<FPSPlayerController>();
    bare->sniperRetcile = overlay;
    // With no FPSPlayer in the scene the reference stays empty, and the calls below must work all
    // the same.
    EXPECT_FALSE(bare->FpsPlayerScript);
    bare->ZoomBtn();
    EXPECT_TRUE(overlay->activeSelf());
    bare->yValue = 1;  // a push takes the scope down, as it would with a player
    frames(1);
    EXPECT_FALSE(overlay->activeSelf());
    // The stick is still pushed, but no frame follows, so the overlay stays up after this tap.
    bare->ZoomBtn();
    EXPECT_TRUE(overlay->activeSelf());
    bare->startRoutine(bare->startChange());
    // The capture opens after the routine has been started, so the message has to come from the
    // frames that follow.
    log::Capture cap;
    run(0.2);
    EXPECT_TRUE(cap.contains("no PlayerWeapons.weaponOrder"));
}

}  // namespace
}  // namespace sl::mission_test
