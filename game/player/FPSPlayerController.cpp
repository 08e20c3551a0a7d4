#include "game/player/FPSPlayerController.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/ui/scroll_view.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"

#include <string>
#include <vector>

namespace sl {

namespace rig {

Component* component(const Object* o, std::string_view cls, bool deep, bool includeInactive) {
    if (!o) return nullptr;
    std::vector<const Object*> stack{o};
    while (!stack.empty()) {
        const Object* at = stack.back();
        stack.pop_back();
        if (at->destroyed() || (!includeInactive && at != o && !at->activeInHierarchy())) continue;
        for (auto& c : at->components())
            if (c->classInfo().name == cls) return c.get();
        if (!deep) break;
        for (auto it = at->children().rbegin(); it != at->children().rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

Component* inScene(Engine& e, std::string_view cls) {
    for (Object* r : e.allRoots())
        if (r->activeInHierarchy())
            if (Component* c = component(r, cls, true, false)) return c;
    return nullptr;
}

}  // namespace rig

namespace {

template <class V>
void setField(Component* c, const char* name, V value) {
    if (V* f = rig::field<V>(c, name)) *f = value;
}

}  // namespace

void FPSPlayerController::describe(Describe<FPSPlayerController>& d) {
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
        .SL_FIELD(fireHold)
        .SL_FIELD(jumpHold)
        .SL_FIELD(jumpPress)
        .SL_FIELD(reloadPress)
        .SL_FIELD(changeWeapon)
        .SL_FIELD(actionPress)
        .SL_FIELD(sprintHold)
        .SL_FIELD(crouchHold)
        .SL_FIELD(HolsterPress)
        .SL_FIELD(firsttime);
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
    if (FPSPlayerController* c = cache.get(); c && c->object().activeInHierarchy()) return c;
    cache = find(e);
    return cache.get();
}

void FPSPlayerController::awake() {
    log::info(object().name() + "sss");
    setField<int>(rig::component(fpsWeaponContainer.get(), "WeaponBehavior", true, false), "ammo", 30);
    FpsPlayerScript = engine().findOfType<FPSPlayer>();
}

void FPSPlayerController::update() {
    CheckGun();
    JoystickControl();
}

InputControl* FPSPlayerController::playerInput() const {
    return player ? player->getComponent<InputControl>() : nullptr;
}

Component* FPSPlayerController::currentWeapon() const {
    return rig::component(fpsWeaponContainer.get(), "WeaponBehavior", true, false);
}

Component* FPSPlayerController::playerIronsights() const {
    Object* p = GameLogic::instance ? GameLogic::instance->player.get() : nullptr;
    if (!p) p = player.get();
    return rig::component(p, "Ironsights", true, true);
}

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
        if (firsttime) {
            setField<int>(rig::component(c, "WeaponBehavior"), "ammo", 30);
            firsttime = false;
        }
        if (Scope) Scope->setActive(c->name() == "Sniper");
    }
}

void FPSPlayerController::JoystickControl() {
    InputControl* in = playerInput();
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
    if (InputControl* in = playerInput()) in->zoomHold = true;
}

void FPSPlayerController::OnPointerUpHolsterButton() {
    if (InputControl* in = playerInput()) in->zoomHold = false;
}

void FPSPlayerController::JumpButtonPressed() {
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
    changeWeapon = true;
    startRoutine(MakeChangeWeaponFalse());
    startRoutine(startChange());
}

Routine FPSPlayerController::startChange() {
    co_await wait(0.1);
    Component* weapons = rig::inScene(engine(), "PlayerWeapons");
    auto* order = rig::field<std::vector<ObjectRef>>(weapons, "weaponOrder");
    if (!order) {
        log::once("FPSPlayerController.weaponOrder", log::Level::Warn,
                  "FPSPlayerController: no PlayerWeapons.weaponOrder in the scene; owned guns not applied");
        co_return;
    }
    for (size_t n = 1; n <= 5; ++n) {
        if (store().getInt("gun" + std::to_string(n) + "Purchased") != 0) continue;
        if (n >= order->size()) {
            log::once("FPSPlayerController.weaponOrderShort", log::Level::Warn,
                      "FPSPlayerController: PlayerWeapons.weaponOrder has fewer than 6 entries");
            break;
        }
        setField<bool>(rig::component((*order)[n].get(), "WeaponBehavior"), "haveWeapon", false);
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
    setField<float>(currentWeapon(), "zoomFOV", 20.0f);
    setField<float>(playerIronsights(), "zoomSensitivity", 0.3f);
}

void FPSPlayerController::ListenerMethod(Vec2 vectorvalue) {
    const float fov = 20.0f - 18.0f * vectorvalue.y;
    log::info(fmt::format("<color=red> <b>{} </b> </color>", fov));
    if (float* sens = rig::field<float>(playerIronsights(), "zoomSensitivity")) {
        if (fov < 5)
            *sens = 0.03f;
        else if (fov > 5 && fov <= 10)
            *sens = 0.1f;
        else if (fov > 10 && fov <= 15)
            *sens = 0.2f;
        else if (fov > 15)
            *sens = 0.3f;
    }
    setField<float>(currentWeapon(), "zoomFOV", fov);
}

void FPSPlayerController::SniperOnScroll() {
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
