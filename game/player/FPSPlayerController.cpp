/*
 * Turns touch input into state the player rig can read. HUD handlers set flags on the component,
 * short routines drop the momentary ones again, and each frame update() passes the joystick axes
 * to the player's InputControl as direction holds and matches the scope objects to the weapon in
 * hand. The scope state lives in FPSPlayer::zoomed when the rig has that component: the zoom
 * button toggles it and joystick movement clears it. Equip() runs a timed chain that brings out a
 * gun and then takes away the guns the store does not record as bought. awake() has to come first,
 * because it finds the FPSPlayer the scope code uses.
 */
#include "game/player/FPSPlayerController.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/scroll_view.h"
#include "game/frontend/ArmoryUIManager.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

#include <string>
#include <vector>

namespace sl {

void FPSPlayerController::describe(Describe<FPSPlayerController>& d) {
    // FpsPlayerScript is left out of this list because awake() fills it by searching the scene.
    d.SL_FIELD(xValue)
        .SL_FIELD(yValue)
        .SL_FIELD(xLook)
        .SL_FIELD(yLook)
        .SL_FIELD(player)
        .SL_FIELD(WeaponsHolder)
        .SL_FIELD(fpsWeaponContainer)
        .SL_FIELD(sniperRetcile)
        .SL_FIELD(Scope)
        .SL_FIELD(PlayerUI)
        .SL_FIELD(ScopeButton)
        .SL_FIELD(fireHold)
        .SL_FIELD(jumpHold)
        .SL_FIELD(jumpPress)
        .SL_FIELD(reloadPress)
        .SL_FIELD(changeWeapon)
        .SL_FIELD(actionPress)
        .SL_FIELD(sprintHold)
        .SL_FIELD(crouchHold)
        .SL_FIELD(HolsterPress)
        .SL_FIELD(moveObjectHold)
        .SL_FIELD(throwObjectHold)
        .SL_FIELD(firsttime);
    // The timed routines are registered next to the button handlers, while ListenerMethod is not:
    // it is attached to the scroll strip in SniperOnScroll().
    d.op("OnPointerDownShootButton", &FPSPlayerController::OnPointerDownShootButton)
        .op("OnPointerUpShootButton", &FPSPlayerController::OnPointerUpShootButton)
        .op("OnPointerDownJumpButton", &FPSPlayerController::OnPointerDownJumpButton)
        .op("OnPointerUpJumpButton", &FPSPlayerController::OnPointerUpJumpButton)
        .op("OnPointerDownSprintButton", &FPSPlayerController::OnPointerDownSprintButton)
        .op("OnPointerUpSprintButton", &FPSPlayerController::OnPointerUpSprintButton)
        .op("OnPointerDownCrouchButton", &FPSPlayerController::OnPointerDownCrouchButton)
        .op("OnPointerUpCrouchButton", &FPSPlayerController::OnPointerUpCrouchButton)
        .op("OnPointerDownActionButton", &FPSPlayerController::OnPointerDownActionButton)
        .op("OnPointerUpActionButton", &FPSPlayerController::OnPointerUpActionButton)
        .op("MoveObjectPressed", &FPSPlayerController::MoveObjectPressed)
        .op("OnPointerDownThrowButton", &FPSPlayerController::OnPointerDownThrowButton)
        .op("OnPointerUpThrowButton", &FPSPlayerController::OnPointerUpThrowButton)
        .op("OnPointerDownHolsterButton", &FPSPlayerController::OnPointerDownHolsterButton)
        .op("OnPointerUpHolsterButton", &FPSPlayerController::OnPointerUpHolsterButton)
        .op("JumpButtonPressed", &FPSPlayerController::JumpButtonPressed)
        .op("ReloadButtonPressed", &FPSPlayerController::ReloadButtonPressed)
        .op("ChangeWeaponPressed", &FPSPlayerController::ChangeWeaponPressed)
        .op("Equip", &FPSPlayerController::Equip)
        .op("ZoomBtn", &FPSPlayerController::ZoomBtn)
        .op("SniperOnScroll", &FPSPlayerController::SniperOnScroll)
        .op("MakeJumpFalse", &FPSPlayerController::MakeJumpFalse)
        .op("MakeReloadFalse", &FPSPlayerController::MakeReloadFalse)
        .op("MakeChangeWeaponFalse", &FPSPlayerController::MakeChangeWeaponFalse)
        .op("startChange", &FPSPlayerController::startChange);
}

FPSPlayerController* FPSPlayerController::find(Engine& e) {
    Object* gm = e.find("GameManager");
    return gm ? gm->getComponent<FPSPlayerController>() : nullptr;
}

FPSPlayerController* FPSPlayerController::find(Engine& e, Ref<FPSPlayerController>& cache) {
    // An inactive controller counts as stale too, so the search runs again. When the search finds
    // nothing the cache stays empty and the next call searches once more.
    if (FPSPlayerController* c = cache.get(); c && c->object().activeInHierarchy()) return c;
    cache = find(e);
    return cache.get();
}

void FPSPlayerController::awake() {
    log::info(object().name() + "sss");
    if (WeaponBehavior* w = currentWeapon()) w->ammo = 30;
    // Looked up once. If it stays empty, zoomedFlag() falls back to the local flag and
    // scopeOffered() answers false.
    FpsPlayerScript = engine().findOfType<FPSPlayer>();
}

void FPSPlayerController::update() {
    CheckGun();
    JoystickControl();
    // A scope button with nothing to zoom opened an empty overlay and hid the HUD.
    if (ScopeButton) {
        const bool offered = scopeOffered();
        // The button is touched on a change of state, not on each frame.
        if (ScopeButton->activeSelf() != offered) ScopeButton->setActive(offered);
    }
}

bool FPSPlayerController::scopeOffered() const {
    // The player's current weapon, kept by the weapon switch: no search in the per-frame path.
    const FPSPlayer* fps = FpsPlayerScript.get();
    const WeaponBehavior* w = fps ? fps->WeaponBehaviorComponent.get() : nullptr;
    return w && w->canZoom;
}

InputControl* FPSPlayerController::playerInput() const {
    return player ? player->getComponent<InputControl>() : nullptr;
}

namespace {

// The first weapon in `o` or its active descendants, depth first; asked every frame, so it walks
// the tree in place rather than gathering a list.
WeaponBehavior* firstWeapon(const Object* o, bool root) {
    // The root is exempt from the active check, so a weapon on an inactive container itself is
    // still found; an inactive descendant ends the search of its branch.
    if (!o || o->destroyed() || (!root && !o->activeInHierarchy())) return nullptr;
    if (WeaponBehavior* w = o->getComponent<WeaponBehavior>()) return w;
    for (const Object* c : o->children())
        if (WeaponBehavior* w = firstWeapon(c, false)) return w;
    return nullptr;
}

}  // namespace

WeaponBehavior* FPSPlayerController::currentWeapon() const { return firstWeapon(fpsWeaponContainer.get(), true); }

Ironsights* FPSPlayerController::playerIronsights() const {
    // The mission's player takes precedence; the reference held here is used when there is no
    // GameLogic or it has no player.
    Object* p = GameLogic::instance ? GameLogic::instance->player.get() : nullptr;
    if (!p) p = player.get();
    return p ? p->getComponentInChildren<Ironsights>(true) : nullptr;
}

// Gives callers one place to read and write the scope state, whether or not the rig has an
// FPSPlayer. The pointer aims into a component, so use it at once and do not store it.
bool* FPSPlayerController::zoomedFlag() {
    if (FPSPlayer* p = FpsPlayerScript.get()) return &p->zoomed;
    return &zoomedFallback_;
}

void FPSPlayerController::cancelScope() {
    *zoomedFlag() = false;
    if (sniperRetcile) sniperRetcile->setActive(false);
}

void FPSPlayerController::CheckGun() {
    if (!WeaponsHolder) return;
    for (Object* c : WeaponsHolder->children()) {
        if (!c->activeInHierarchy()) continue;
        // The first active child uses up `firsttime` even when it carries no WeaponBehavior, so
        // the 30 rounds are handed out at most once here.
        if (firsttime) {
            if (WeaponBehavior* w = c->getComponent<WeaponBehavior>()) w->ammo = 30;
            firsttime = false;
        }
        // The scope object follows the name of the active child, so renaming the "Sniper" object
        // would switch its scope off. With several active children the last one decides.
        if (Scope) Scope->setActive(c->name() == "Sniper");
    }
}

void FPSPlayerController::JoystickControl() {
    InputControl* in = playerInput();
    // A rule that fires cancels the scope even when the player has no InputControl. The rules are
    // independent: x = -0.5 with y = 0.95 sets the left, forward and sprint holds and clears right
    // and back. An axis at exactly 0 fires none, so this step leaves its holds as they were.
    auto rule = [&](bool fires, auto&& apply) {
        if (!fires) return;
        if (in) apply(*in);
        cancelScope();
    };
    rule(xValue < 0, [](InputControl& i) { i.leftHold = true, i.rightHold = false; });
    rule(xValue > 0, [](InputControl& i) { i.rightHold = true, i.leftHold = false; });
    rule(yValue > 0, [](InputControl& i) { i.forwardHold = true, i.backHold = false; });
    rule(yValue < 0, [](InputControl& i) { i.backHold = true, i.forwardHold = false; });
    rule(yValue > 0.9f, [](InputControl& i) { i.sprintHold = true; });
}

void FPSPlayerController::OnPointerDownHolsterButton() {
    // Despite the button's name, this drives the zoom hold of the player's InputControl, not the
    // HolsterPress flag.
    if (InputControl* in = playerInput()) in->zoomHold = true;
}

void FPSPlayerController::OnPointerUpHolsterButton() {
    if (InputControl* in = playerInput()) in->zoomHold = false;
}

void FPSPlayerController::JumpButtonPressed() {
    // Acts as a pulse: the flag goes up now and the routine lowers it 0.2 s later, so readers that
    // poll have time to notice the tap. Reload and weapon change work the same way with 2.9 s and
    // 0.5 s.
    jumpPress = true;
    startRoutine(MakeJumpFalse());
}

void FPSPlayerController::ReloadButtonPressed() {
    reloadPress = true;
    startRoutine(MakeReloadFalse());
}

void FPSPlayerController::ChangeWeaponPressed() {
    changeWeapon = true;
    startRoutine(MakeChangeWeaponFalse());
}

Routine FPSPlayerController::MakeJumpFalse() {
    co_await wait(0.2);
    jumpPress = false;
}

Routine FPSPlayerController::MakeReloadFalse() {
    co_await wait(2.9);
    reloadPress = false;
}

Routine FPSPlayerController::MakeChangeWeaponFalse() {
    co_await wait(0.5);
    changeWeapon = false;
}

Routine FPSPlayerController::Equip() {
    co_await wait(2.0);
    // The gun chosen in the armory comes out first; without a choice the rack steps to its next.
    const int chosen = ArmoryUIManager::equipped(store());
    // A choice of 0 or less means no gun was picked, and the rack is not even searched for. A
    // number above lastSlot() also yields no gun, so weaponAt() is not asked for a slot past the
    // end.
    PlayerWeapons* rack = chosen > 0 ? engine().findOfType<PlayerWeapons>() : nullptr;
    WeaponBehavior* gun = rack && chosen <= rack->lastSlot() ? rack->weaponAt(chosen) : nullptr;
    if (gun && gun->haveWeapon) {
        // Started on the rack, which owns the selection routine, rather than on this component.
        rack->startRoutine(rack->SelectWeapon(chosen));
    } else {
        changeWeapon = true;
        startRoutine(MakeChangeWeaponFalse());
    }
    startRoutine(startChange());
}

Routine FPSPlayerController::startChange() {
    co_await wait(0.1);
    PlayerWeapons* weapons = engine().findOfType<PlayerWeapons>();
    const std::vector<ObjectRef>* order = weapons ? &weapons->weaponOrder : nullptr;
    if (!order) {
        log::once("FPSPlayerController.weaponOrder", log::Level::Warn,
                  "FPSPlayerController: no PlayerWeapons.weaponOrder in the scene; owned guns not applied");
        co_return;
    }
    // The store number doubles as the index in weaponOrder: "gun3Purchased" governs entry 3. Entry
    // 0 is not touched, so the list needs six entries for the five guns. The pass just takes guns
    // away; a bought gun keeps whatever haveWeapon it had.
    for (size_t n = 1; n <= 5; ++n) {
        if (store().getInt("gun" + std::to_string(n) + "Purchased") != 0) continue;
        if (n >= order->size()) {
            log::once("FPSPlayerController.weaponOrderShort", log::Level::Warn,
                      "FPSPlayerController: PlayerWeapons.weaponOrder has fewer than 6 entries");
            break;
        }
        if (Object* slot = (*order)[n].get())
            if (WeaponBehavior* w = slot->getComponent<WeaponBehavior>()) w->haveWeapon = false;
    }
}

void FPSPlayerController::ZoomBtn() {
    bool* zoomed = zoomedFlag();
    if (*zoomed) {
        *zoomed = false;
        if (sniperRetcile) sniperRetcile->setActive(false);
        if (PlayerUI) PlayerUI->setActive(true);
    } else {
        *zoomed = true;
        if (sniperRetcile) sniperRetcile->setActive(true);
        if (PlayerUI) PlayerUI->setActive(false);
    }
    // Set on both opening and closing. These are the values ListenerMethod gives for an unscrolled
    // strip, so the scope opens at its widest view with the matching sensitivity.
    if (WeaponBehavior* w = currentWeapon()) w->zoomFOV = 20.0f;
    if (Ironsights* iron = playerIronsights()) iron->zoomSensitivity = 0.3f;
}

void FPSPlayerController::ListenerMethod(Vec2 vectorvalue) {
    // Scrolling from 0 to 1 narrows the view from 20 to 2 degrees. At 0.5 the result is 11, which
    // picks sensitivity 0.2 below; at 0.9 it is 3.8, which picks 0.03, so a tighter zoom gets a
    // lower sensitivity.
    const float fov = 20.0f - 18.0f * vectorvalue.y;
    log::info(fmt::format("<color=red> <b>{} </b> </color>", fov));
    if (Ironsights* iron = playerIronsights()) {
        float* sens = &iron->zoomSensitivity;
        if (fov < 5)
            *sens = 0.03f;
        else if (fov > 5 && fov <= 10)
            *sens = 0.1f;
        else if (fov > 10 && fov <= 15)
            *sens = 0.2f;
        else if (fov > 15)
            *sens = 0.3f;
    }
    if (WeaponBehavior* w = currentWeapon()) w->zoomFOV = fov;
}

void FPSPlayerController::SniperOnScroll() {
    // Depends on the overlay's child order: the strip must be the first child of the overlay's
    // second child.
    Object* strip = sniperRetcile && sniperRetcile->child(1) ? sniperRetcile->child(1)->child(0) : nullptr;
    ScrollView* view = strip ? strip->getComponent<ScrollView>() : nullptr;
    if (!view) {
        log::once("FPSPlayerController.noStrip", log::Level::Warn,
                  "FPSPlayerController: the scope overlay has no zoom strip (a ScrollView on child 0 of child 1)");
        return;
    }
    // Every call adds one more listener, as the overlay's event asks for.
    view->addListener(*this, [this](Vec2 v) { ListenerMethod(v); });
    ++scrollSubscriptions_;
}

}  // namespace sl
