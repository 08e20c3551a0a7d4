/*
 * Turns the player's switch, holster, number and drop inputs into one active weapon slot. Setup
 * caches the links and numbers the slots, then selects the first weapon. After that, update picks
 * a slot and starts SelectWeapon, which lowers the old weapon, waits, activates the new slot and
 * points the sights, the player and the camera kick at it. DropWeapon gives up a slot and either
 * starts SelectWeapon itself or leaves the dropWeapon flag for update to act on. Two time stamps,
 * switchTime and sprintSwitchTime, feed the flags that hold back further input.
 */
#include "game/weapons/PlayerWeapons.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/VerticalBob.h"
#include "game/player/WorldRecenter.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"
#include "game/weapons/weapon_util.h"

namespace sl {

void PlayerWeapons::describe(Describe<PlayerWeapons>& d) {
    d.SL_FIELD(InputComponent)
        .SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(CurrentWeaponBehaviorComponent)
        .SL_FIELD(IronsightsComponent)
        .SL_FIELD(CameraKickComponent)
        .SL_FIELD(firstWeapon)
        .SL_FIELD(backupWeapon)
        .SL_FIELD(maxWeapons)
        .SL_FIELD(totalWeapons)
        .SL_FIELD(currentWeapon)
        .SL_FIELD(weaponOrder)
        .SL_FIELD(playerObj)
        .SL_FIELD(ammoGuiObj)
        .SL_FIELD(ammoGuiObjInstance)
        .SL_FIELD(myTransform)
        .SL_FIELD(mainCamTransform)
        .SL_FIELD(waterMuzzleFlashColor)
        .SL_FIELD(switchTime)
        .SL_FIELD(sprintSwitchTime)
        .SL_FIELD(switching)
        .SL_FIELD(sprintSwitching)
        .SL_FIELD(dropWeapon)
        .SL_FIELD(deadDropped)
        .SL_FIELD(changesnd)
        .SL_FIELD(audioPaused)
        .SL_FIELD(aSources)
        .SL_FIELD(weaponObj)
        .SL_FIELD(cameraObj)
        .SL_FIELD(proneMove);
    d.contentRule(&PlayerWeapons::contentRules);
}

void PlayerWeapons::contentRules(std::vector<std::string>& problems) const {
    if (weaponOrder.empty()) problems.push_back("field 'weaponOrder': the rack has no weapon slots");
}

// Seconds since awake. The 2.0 s threshold used with it keeps input, the switch sound, the camera
// clip and the 0.2 s wait out of the first selection made by start.
float PlayerWeapons::levelTime() const { return float(engine().time().time) - levelLoadTime_; }

WeaponBehavior* PlayerWeapons::weaponAt(int i) const {
    if (i < 0 || i >= int(weaponOrder.size()) || !weaponOrder[size_t(i)]) return nullptr;
    return weaponOrder[size_t(i)]->getComponent<WeaponBehavior>();
}

bool PlayerWeapons::owned(int i) const {
    WeaponBehavior* w = weaponAt(i);
    return w && w->haveWeapon;
}

void PlayerWeapons::awake() {
    levelLoadTime_ = float(engine().time().time);
    myTransform = &object();
    if (Object* cam = weapons::mainCamera(engine())) {
        mainCamTransform = cam;
        CameraKickComponent = cam->getComponent<CameraKick>();
    }
    if (Object* p = playerObj.get()) {
        InputComponent = p->getComponent<InputControl>();
        FPSWalkerComponent = p->getComponent<FPSRigidBodyWalker>();
        FPSPlayerComponent = p->getComponent<FPSPlayer>();
        IronsightsComponent = p->getComponent<Ironsights>();
    }
    if (weaponOrder.empty())
        log::once("PlayerWeapons.empty", log::Level::Warn,
                  "PlayerWeapons: weaponOrder is empty; the player has no weapons");
    CurrentWeaponBehaviorComponent = weaponAt(firstWeapon);
    backup_ = weaponAt(backupWeapon);
    aSources.clear();
    for (AudioSource* a : object().getComponents<AudioSource>()) aSources.push_back(a);
    // WeaponBehavior::findLinks looks for this instance, and does so again whenever the weapon is
    // enabled, so a weapon that looked before the spawn finds it later.
    if (ammoGuiObj) ammoGuiObjInstance = spawn(ammoGuiObj, Vec3(0), object().rotation());
    // A weapon's number is its slot index; the ammunition readout and the choice of camera reload
    // clip depend on it.
    for (int i = 0; i <= lastSlot(); ++i)
        if (WeaponBehavior* w = weaponAt(i)) w->weaponNumber = i;
}

void PlayerWeapons::start() {
    // SelectWeapon accepts slot 0 without ownership, so this fallback works with nothing carried.
    startRoutine(SelectWeapon(owned(firstWeapon) ? firstWeapon : 0));
    // Must come before the count below, which leaves out weapons whose addsToTotalWeaps is false.
    if (WeaponBehavior* b = backup_.get()) {
        b->droppable = false;
        b->addsToTotalWeaps = false;
    }
    UpdateTotalWeapons();
}

// Slot 0 is left out of the count. Owning slots 1, 2 and 4 with slot 1 as the backup gives 2.
void PlayerWeapons::UpdateTotalWeapons() {
    totalWeapons = 0;
    for (int i = 1; i <= lastSlot(); ++i)
        if (WeaponBehavior* w = weaponAt(i); w && w->haveWeapon && w->addsToTotalWeaps) ++totalWeapons;
}

// Searches upward from `from`, then wraps round to slot 0; -1 means nothing else is owned. With
// five slots, slot 3 current and 1 and 3 owned, it passes 3 and 4, wraps and returns 1. skipBackup
// is for the choice after a throw.
int PlayerWeapons::nextSlot(int from, bool skipBackup) const {
    const int last = lastSlot();
    auto ok = [&](int i) { return owned(i) && i != currentWeapon && !(skipBackup && i == backupWeapon); };
    if (from < last) {
        for (int i = from; i <= last; ++i)
            if (ok(i)) return i;
    }
    for (int i = 0; i < last; ++i)
        if (ok(i)) return i;
    return -1;
}

// The same search downward, wrapping to the last slot. From slot 0 it goes straight to the top.
int PlayerWeapons::previousSlot(int from) const {
    auto ok = [&](int i) { return owned(i) && i != currentWeapon; };
    if (from != 0)
        for (int i = from; i >= 0; --i)
            if (ok(i)) return i;
    for (int i = lastSlot(); i >= 0; --i)
        if (ok(i)) return i;
    return -1;
}

void PlayerWeapons::update() {
    const float now = float(engine().time().time);
    InputControl* in = InputComponent.get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    WeaponBehavior* current = CurrentWeaponBehaviorComponent.get();
    const float hp = player ? player->hitPoints : 100.0f;
    // Shooting stops counting as busy below 1 hit point, so a burst cannot hold up the drop at
    // death.
    const bool busyShooting = current && current->shooting && hp >= 1.0f;
    // Switches and drops wait until the player is not sprinting in the air, shooting, holding an
    // object or already switching.
    if (in && walker && levelTime() > 2.0f && (walker->grounded || !walker->sprintActive) && !switching &&
        !busyShooting && !walker->holdingObject && !sprintSwitching && !weaponOrder.empty()) {
        if ((in->dropPress || in->xboxDpadDownPress) && currentWeapon != 0 && !walker->sprintActive && current &&
            current->droppable && !current->dropWillDupe)
            DropWeapon(currentWeapon);
        if (hp < 1.0f && !deadDropped) {
            if (current) {
                current->droppable = true;
                if (MeshRenderer* flash =
                        current->muzzleFlash ? current->muzzleFlash->getComponent<MeshRenderer>() : nullptr)
                    flash->shown = false;
            }
            // Set before the call because DropWeapon reads it for the throw strength and the next
            // slot; it also keeps this block from running twice.
            deadDropped = true;
            DropWeapon(currentWeapon);
        }
        if (in->mouseWheel < 0 || in->selectPrevPress || in->xboxDpadLeftPress) {
            if (int s = previousSlot(currentWeapon); s >= 0) startRoutine(SelectWeapon(s));
        } else if (in->mouseWheel > 0 || in->selectNextPress || in->xboxDpadRightPress ||
                   (dropWeapon && totalWeapons != 0)) {
            // After a throw the dropWeapon flag acts like a press of the next button, but passes
            // over the backup while other counted weapons remain.
            if (int s = nextSlot(currentWeapon, dropWeapon); s >= 0) startRoutine(SelectWeapon(s));
        }
        if (in->holsterPress) {
            if (currentWeapon != 0) startRoutine(SelectWeapon(0));
        } else {
            const bool keys[9] = {in->selectWeap1Press, in->selectWeap2Press, in->selectWeap3Press,
                                  in->selectWeap4Press, in->selectWeap5Press, in->selectWeap6Press,
                                  in->selectWeap7Press, in->selectWeap8Press, in->selectWeap9Press};
            // Key n stands for slot n, so slot 0 is reached through the holster input instead. The
            // lowest pressed key that has a slot ends the search, even if it names the current
            // weapon; SelectWeapon checks ownership.
            for (int n = 1; n <= 9; ++n) {
                if (!keys[n - 1] || n > lastSlot()) continue;
                if (n != currentWeapon) startRoutine(SelectWeapon(n));
                break;
            }
        }
    }
    // A switch stamped at 9.98 s counts as running until 10.85 s. WeaponBehavior also reads this
    // flag to refuse shots and to decide whether to ready a weapon on enabling.
    switching = now < switchTime + 0.87f;
    sprintSwitching = now < sprintSwitchTime + 0.44f;

    if (aSources.size() >= 2) {
        if (AudioSource* second = aSources[1].get()) {
            if (engine().time().timeScale <= 0) {
                // The flag records that the pause came from here, so a source that was silent
                // before the pause is not started afterwards.
                if (!audioPaused && second->isPlaying()) {
                    second->pause();
                    audioPaused = true;
                }
            } else if (audioPaused) {
                second->play();
                audioPaused = false;
            }
        }
    }
}

void PlayerWeapons::lateUpdate() {
    if (Object* cam = mainCamTransform.get()) object().setPosition(cam->position());
}

ClipState* PlayerWeapons::lowerClip(Object& slot, bool pistol) {
    return weapons::clipNamed(slot.getComponent<ClipPlayer>(), pistol ? "PistolSprinting" : "RifleSprinting");
}

// Everything before the wait acts on the outgoing weapon and everything after it on the new one. A
// request for a slot outside the rack, for an unowned slot other than 0, or while the weapon is
// hidden ends early, but has cleared dropWeapon by then.
Routine PlayerWeapons::SelectWeapon(int index) {
    dropWeapon = false;
    if (index < 0 || index > lastSlot() || (!owned(index) && index != 0)) co_return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && walker->hideWeapon) co_return;
    // Takes slot 0 out of the next and previous searches, which look at ownership; it can still be
    // selected directly.
    if (index != 0)
        if (WeaponBehavior* hands = weaponAt(0)) hands->haveWeapon = false;
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->zoomed = false;
    Ironsights* iron = IronsightsComponent.get();
    WeaponBehavior* current = CurrentWeaponBehaviorComponent.get();
    // Tests the reload flag as the old weapon left it, so this has to stand before the flag is
    // cleared below.
    if (current && iron && current->stepReloader() && iron->reloading) {
        if (ClipPlayer* mesh = weapons::clipsOf(current->weaponMesh.get()); weapons::clipNamed(mesh, "Neutral")) {
            weapons::clipNamed(mesh, "Neutral")->speed = 1.5f;
            mesh->play("Neutral");
            current->bulletsReloaded = 0;
        }
    }
    if (iron) iron->reloading = false;
    if (current) current->stopReload();
    const Time& t = engine().time();
    // Stamped one frame back: with a 0.02 s frame at 10 s this gives 9.98.
    switchTime = float(t.time) - t.frameDelta;
    const bool late = levelTime() > 2.0f;
    if (late) {
        if (Object* cam = mainCamTransform.get()) {
            if (changesnd) playClipAt(changesnd, cam->position());
            if (ClipPlayer* camAnim = cam->getComponent<ClipPlayer>(); weapons::clipNamed(camAnim, "CameraSwitch")) {
                camAnim->rewind("CameraSwitch");
                camAnim->crossFade("CameraSwitch", 0.35f);
            }
        }
    }
    const bool runPose = walker && (walker->canRun || walker->proneMove);
    if (Object* out =
            currentWeapon >= 0 && currentWeapon <= lastSlot() ? weaponOrder[size_t(currentWeapon)].get() : nullptr) {
        if (ClipState* c = lowerClip(*out, current && current->PistolSprintAnim)) {
            ClipPlayer* anim = out->getComponent<ClipPlayer>();
            // Normalized time 1 is the lowered pose. A running or prone player already has the
            // weapon down, so the clip jumps to its end; otherwise it plays from the start.
            if (runPose) {
                c->setNormalizedTime(1);
            } else {
                c->setNormalizedTime(0);
                c->speed = 1.5f;
                anim->crossFade(c->name(), 0.00025f);
            }
        }
    }
    if (late) {
        if (iron) iron->switchMove = current && current->meleeSwingDelay != 0 ? -1.2f : -0.4f;
        co_await wait(0.2);
        // Fetched again because the components may have gone during the wait.
        walker = FPSWalkerComponent.get();
        iron = IronsightsComponent.get();
    }
    // Read afresh, as the player can start or stop running within the 0.2 s.
    const bool runPoseNow = walker && (walker->canRun || walker->proneMove);
    for (int i = 0; i <= lastSlot(); ++i) {
        Object* slot = weaponOrder[size_t(i)].get();
        if (!slot) continue;
        WeaponBehavior* w = slot->getComponent<WeaponBehavior>();
        if (i == index) {
            // WeaponBehavior::onEnable readies the weapon if `switching` is set, which update
            // derives from the stamp made before the wait.
            slot->setActive(true);
            currentWeapon = index;
            Vec3 p = slot->localPosition();
            // The new height is 2y - 0.3, so a slot at 0.1 starts at -0.1.
            slot->setLocalPosition(Vec3(p.x, p.y + (p.y - 0.3f), p.z));
            if (late && iron) iron->switchMove = 0;
            // The new weapon starts lowered. Speed -1.5 runs the clip backward to raise it, while
            // 1.5 keeps it down for a running player.
            if (ClipState* c = lowerClip(*slot, w && w->PistolSprintAnim)) {
                c->setNormalizedTime(1);
                c->speed = runPoseNow ? 1.5f : -1.5f;
                slot->getComponent<ClipPlayer>()->crossFade(c->name(), 0.00025f);
            }
            if (iron) {
                iron->gun = slot;
                iron->gunObj = slot;
                iron->WeaponBehaviorComponent = w;
            }
            if (FPSPlayer* p2 = FPSPlayerComponent.get()) p2->WeaponBehaviorComponent = w;
            CurrentWeaponBehaviorComponent = w;
            if (CameraKick* kick = CameraKickComponent.get()) kick->gun = slot;
        } else {
            slot->setPosition(object().position());
            if (ClipState* c = lowerClip(*slot, w && w->PistolSprintAnim)) c->setNormalizedTime(1);
            // Marks the weapon as already raised, so its next raisedStep does not stamp a fresh
            // recovery delay.
            if (w) w->sprintState = true;
            slot->setActive(false);
        }
    }
}

void PlayerWeapons::DropWeapon(int weapon) {
    WeaponBehavior* w = weaponAt(weapon);
    // Ownership goes first, so that the count and the slot searches no longer see this weapon.
    if (w) w->haveWeapon = false;
    if (aSources.size() >= 2)
        if (AudioSource* second = aSources[1].get()) second->stop();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const float inputY = walker ? walker->inputY : 0;
    float strength;
    if (!deadDropped)
        strength = inputY > 0 ? 8.0f : inputY == 0 ? 4.0f : 2.0f;
    else
        strength = inputY > 0 ? 4.0f : 2.0f;
    // Asks update for a replacement. While the player lives, throwing the backup does not raise
    // the flag.
    if (currentWeapon != 0 && (deadDropped || currentWeapon != backupWeapon)) dropWeapon = true;
    UpdateTotalWeapons();
    Object* cam = mainCamTransform.get();
    Object* body = playerObj.get();
    if (w && w->weaponDropObj && cam && body) {
        Random& rnd = engine().random();
        const Vec3 at = cam->position() + body->forward() * 0.25f - axis::up * 0.25f;
        if (Object* loose = spawn(w->weaponDropObj, at, cam->rotation())) {
            if (Body* rb = loose->getComponent<Body>()) {
                rb->addForce(body->forward() * strength, ForceMode::Impulse);
                rb->addTorque(loose->up() * (rnd.value01() > 0.5f ? 7.0f : -7.0f), ForceMode::Impulse);
                rb->addTorque(loose->right() * (rnd.value01() > 0.5f ? 7.0f : -7.0f), ForceMode::Impulse);
            }
        }
    }
    FPSPlayer* player = FPSPlayerComponent.get();
    const float hp = player ? player->hitPoints : 100.0f;
    // Death leads to slot 0. Throwing the last counted weapon leads to the backup if it is owned
    // and the player has more than 1 hit point, else to slot 0. With slots 1 (backup), 3 and 4
    // owned, throwing 3 leaves a count of 1, so neither branch runs and update moves on to 4.
    if (deadDropped) {
        startRoutine(SelectWeapon(0));
    } else if (totalWeapons == 0 && currentWeapon != 0 && currentWeapon != backupWeapon) {
        startRoutine(SelectWeapon(owned(backupWeapon) && hp > 1.0f ? backupWeapon : 0));
    }
}

}  // namespace sl
