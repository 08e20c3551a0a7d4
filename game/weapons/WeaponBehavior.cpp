/*
 * Runs one weapon: trigger handling, shots and swings, recoil, shell cases, reloads and the
 * ammunition display. The frame step reads the trigger and calls Fire, which leads through gunShot
 * or the delayed FireOneShot to castRays and HitObjectCounted. The physics step decides whether
 * the weapon is raised, breaks off or starts reloads, and changes fire modes; its canShoot result
 * gates Fire. Reload state is shared with the sights component through its `reloading` flag, which
 * the rack clears on a switch. Links are looked up on waking and again on each enabling, because
 * the weapons on one root share its audio sources and readout.
 */
#include "game/weapons/WeaponBehavior.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/pool.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/mission/MainGameUIManager.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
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
#include "game/weapons/shot_receivers.h"
#include "game/weapons/weapon_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace sl {

void WeaponBehavior::describe(Describe<WeaponBehavior>& d) {
    d.SL_FIELD(haveWeapon)
        .SL_FIELD(weaponNumber)
        .SL_FIELD(droppable)
        .SL_FIELD(dropWillDupe)
        .SL_FIELD(addsToTotalWeaps)
        .SL_FIELD(weaponDropObj)
        .SL_FIELD(playerObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(weaponMesh)
        .SL_FIELD(damage)
        .SL_FIELD(force)
        .SL_FIELD(range)
        .SL_FIELD(fireRate)
        .SL_FIELD(projectileCount)
        .SL_FIELD(hitCount)
        .SL_FIELD(fireModeSelectable)
        .SL_FIELD(fireModeState)
        .SL_FIELD(semiAuto)
        .SL_FIELD(semiState)
        .SL_FIELD(burstFire)
        .SL_FIELD(burstAndAuto)
        .SL_FIELD(burstShots)
        .SL_FIELD(burstState)
        .SL_FIELD(burstShotsFired)
        .SL_FIELD(burstHold)
        .SL_FIELD(silentShots)
        .SL_FIELD(fireableUnderwater)
        .SL_FIELD(waterFireState)
        .SL_FIELD(unarmed)
        .SL_FIELD(meleeSwingDelay)
        .SL_FIELD(swingSide)
        .SL_FIELD(shootStartTime)
        .SL_FIELD(myTransform)
        .SL_FIELD(mainCamTransform)
        .SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(PlayerWeaponsComponent)
        .SL_FIELD(IronsightsComponent)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(InputComponent)
        .SL_FIELD(MouseLookComponent)
        .SL_FIELD(WeaponEffectsComponent)
        .SL_FIELD(gunAnglesTarget)
        .SL_FIELD(gunAngles)
        .SL_FIELD(gunAngleVel)
        .SL_FIELD(canShoot)
        .SL_FIELD(shooting)
        .SL_FIELD(fireAnimSpeed)
        .SL_FIELD(bulletMask)
        .SL_FIELD(liquidMask)
        .SL_FIELD(cantFireState)
        .SL_FIELD(muzzleFlash)
        .SL_FIELD(muzzleFlashReduction)
        .SL_FIELD(muzzleFlashColor)
        .SL_FIELD(muzzleLightObj)
        .SL_FIELD(muzzleLightDelay)
        .SL_FIELD(muzzleLightReduction)
        .SL_FIELD(bulletsJustFired)
        .SL_FIELD(shotSpread)
        .SL_FIELD(shotSpreadAmt)
        .SL_FIELD(kickRotation)
        .SL_FIELD(kickUp)
        .SL_FIELD(kickSide)
        .SL_FIELD(kickUpAmt)
        .SL_FIELD(kickSideAmt)
        .SL_FIELD(useViewClimb)
        .SL_FIELD(viewClimbUp)
        .SL_FIELD(viewClimbSide)
        .SL_FIELD(viewClimbRight)
        .SL_FIELD(useRecoilIncrease)
        .SL_FIELD(shotsBeforeRecoil)
        .SL_FIELD(viewKickIncrease)
        .SL_FIELD(aimDirRecoilIncrease)
        .SL_FIELD(shellPrefabRB)
        .SL_FIELD(shellPrefabMesh)
        .SL_FIELD(shellEjectDirection)
        .SL_FIELD(shellEjectPosition)
        .SL_FIELD(shellScale)
        .SL_FIELD(shellEjectDelay)
        .SL_FIELD(shellForce)
        .SL_FIELD(shellUp)
        .SL_FIELD(shellSide)
        .SL_FIELD(shellForward)
        .SL_FIELD(shellRotateUp)
        .SL_FIELD(shellRotateSide)
        .SL_FIELD(shellDuration)
        .SL_FIELD(aSources)
        .SL_FIELD(firefx)
        .SL_FIELD(otherfx)
        .SL_FIELD(fireSnd)
        .SL_FIELD(noammoSnd)
        .SL_FIELD(capsule)
        .SL_FIELD(useBarrelSmoke)
        .SL_FIELD(barrelSmokeShots)
        .SL_FIELD(barrelSmokePos)
        .SL_FIELD(emitBarrelSmoke)
        .SL_FIELD(barrelSmokeTime)
        .SL_FIELD(muzzleSmokeColor)
        .SL_FIELD(muzzleSmokeAlpha)
        .SL_FIELD(laserMat)
        .SL_FIELD(reloadState)
        .SL_FIELD(cameraObj)
        .SL_FIELD(ammo)
        .SL_FIELD(bulletsPerClip)
        .SL_FIELD(bulletsToReload)
        .SL_FIELD(maxAmmo)
        .SL_FIELD(ammoGuiObj)
        .SL_FIELD(AmmoText1)
        .SL_FIELD(AmmoText2)
        .SL_FIELD(PistolSprintAnim)
        .SL_FIELD(sprintAnimState)
        .SL_FIELD(sprintState)
        .SL_FIELD(recoveryTime)
        .SL_FIELD(horizontal)
        .SL_FIELD(vertical)
        .SL_FIELD(bulletsNeeded)
        .SL_FIELD(bulletsLeft)
        .SL_FIELD(bulletsReloaded)
        .SL_FIELD(reloadTime)
        .SL_FIELD(reloadStartTime)
        .SL_FIELD(sprintReloadState)
        .SL_FIELD(reloadEndTime)
        .SL_FIELD(reloadAnimSpeed)
        .SL_FIELD(shellRldAnimSpeed)
        .SL_FIELD(readyAnimSpeed)
        .SL_FIELD(readyTime)
        .SL_FIELD(recoveryTimeAmt)
        .SL_FIELD(startTime)
        .SL_FIELD(reloadLastTime)
        .SL_FIELD(reloadLastStartTime)
        .SL_FIELD(lastReload)
        .SL_FIELD(reloadSnd)
        .SL_FIELD(reloadLastSnd)
        .SL_FIELD(readySnd)
        .SL_FIELD(weaponUnzoomXPosition)
        .SL_FIELD(weaponUnzoomYPosition)
        .SL_FIELD(weaponUnzoomZPosition)
        .SL_FIELD(weaponZoomXPosition)
        .SL_FIELD(weaponZoomYPosition)
        .SL_FIELD(weaponZoomZPosition)
        .SL_FIELD(weaponSprintXPosition)
        .SL_FIELD(weaponSprintYPosition)
        .SL_FIELD(weaponSprintZPosition)
        .SL_FIELD(canZoom)
        .SL_FIELD(zoomFOV)
        .SL_FIELD(swayAmountUnzoomed)
        .SL_FIELD(swayAmountZoomed)
        .SL_FIELD(sprintBobAmountX)
        .SL_FIELD(sprintBobAmountY)
        .SL_FIELD(walkBobAmountX)
        .SL_FIELD(walkBobAmountY)
        .SL_FIELD(proneBobAmountX)
        .SL_FIELD(proneBobAmountY)
        .SL_FIELD(kickBackAmtUnzoom)
        .SL_FIELD(kickBackAmtZoom)
        .SL_FIELD(showAimingCrosshair);
}

namespace {

constexpr int kWaterLayer = 18;

// Held breath stands for a submerged head; without a walker the weapon counts as above water.
bool headUnderWater(const FPSRigidBodyWalker* w) { return w && w->holdingBreath; }

}  // namespace

// One tally for all weapons together, beside the shotsFired_ and shotsHit_ counters that castRays
// and the shot methods keep on the weapon itself.
WeaponBehavior::Tally WeaponBehavior::runTally;

float WeaponBehavior::now() const { return float(engine().time().time); }

float WeaponBehavior::levelTime() const { return now() - levelLoadTime_; }

ClipPlayer* WeaponBehavior::meshClips() const { return weapons::clipsOf(weaponMesh.get()); }

// Normalized time 0 of this clip is the raised pose and 1 the lowered one; the speed's sign
// chooses the direction.
ClipState* WeaponBehavior::lowerClip() const {
    return weapons::clipNamed(object().getComponent<ClipPlayer>(),
                              PistolSprintAnim ? "PistolSprinting" : "RifleSprinting");
}

// A weapon without the clip reports 0, fully raised, so the checks against 0.35 let it through.
float WeaponBehavior::lowerPoseTime() const {
    const ClipState* c = lowerClip();
    return c ? c->normalizedTime() : 0.0f;
}

// The player link comes first, taken from the rack if the weapon has none of its own, since most
// of the other lookups start from it.
void WeaponBehavior::findLinks() {
    if (!playerObj)
        if (PlayerWeapons* rack = weaponObj ? weaponObj->getComponent<PlayerWeapons>() : nullptr)
            playerObj = rack->playerObj;
    Object* player = playerObj.get();
    FPSPlayerComponent = player ? player->getComponent<FPSPlayer>() : nullptr;
    if (player) {
        FPSWalkerComponent = player->getComponent<FPSRigidBodyWalker>();
        IronsightsComponent = player->getComponent<Ironsights>();
        InputComponent = player->getComponent<InputControl>();
        capsule = player->getComponent<CapsuleCollider>();
    }
    if (Object* root = weaponObj.get()) {
        PlayerWeaponsComponent = root->getComponent<PlayerWeapons>();
        WeaponEffectsComponent = root->getComponent<WeaponEffects>();
        aSources.clear();
        for (AudioSource* a : root->getComponents<AudioSource>()) aSources.push_back(a);
    }
    if (Object* cam = mainCamTransform.get())
        if (Object* rig = cam->parent()) MouseLookComponent = rig->getComponent<SmoothMouseLook>();
    // Source 0 plays shots and source 1 everything else. The rack pauses and stops that same
    // second source.
    firefx = aSources.size() > 0 ? aSources[0] : Ref<AudioSource>();
    otherfx = aSources.size() > 1 ? aSources[1] : Ref<AudioSource>();
    if (aSources.size() < 2)
        log::once("WeaponBehavior.sources", log::Level::Warn,
                  "WeaponBehavior: the weapons root needs two audio sources; weapon sounds are skipped");
    // The sources belong to the weapons root, so each weapon has to put its own shot sound back
    // when it comes into use.
    if (AudioSource* f = firefx.get()) f->clip = fireSnd;
    if (PlayerWeapons* rack = PlayerWeaponsComponent.get()) {
        if (Object* readout = rack->ammoGuiObjInstance.get()) {
            ammoGuiObj = readout;
            AmmoText1 = readout->getComponent<AmmoText>();
            AmmoText2.clear();
            for (AmmoText* t : readout->getComponentsInChildren<AmmoText>(true)) AmmoText2.push_back(t);
        }
    }
}

void WeaponBehavior::awake() {
    levelLoadTime_ = now();
    {
        // Read exactly as stored progress names it; the armory writes "gunSelected".
        const Store& s = store();
        const int selected = s.getInt("gunSelected");
        char key[32];
        // With 2 stored under "gunSelected" the key is "gun2bullets". The value is limited to
        // 0..maxAmmo further down for an armed weapon.
        std::snprintf(key, sizeof key, "gun%dbullets", selected);
        ammo = s.getInt(key);
    }
    // Has to precede findLinks, which reaches the rack, the effects and the audio sources through
    // weaponObj.
    if (!weaponObj && object().parent()) weaponObj = object().parent();
    myTransform = &object();
    if (!mainCamTransform) mainCamTransform = weapons::mainCamera(engine());
    findLinks();
    if (unarmed) {
        canZoom = false;
        return;
    }
    if (isGun()) {
        if (MeshRenderer* flash = muzzleFlash ? muzzleFlash->getComponent<MeshRenderer>() : nullptr)
            flash->shown = false;
        if (Light* light = muzzleLightObj ? muzzleLightObj->getComponent<Light>() : nullptr) light->setEnabled(false);
        bulletsLeft = std::clamp(bulletsLeft, 0, bulletsPerClip);
    } else {
        // Fire refuses when bulletsLeft is below 1 and a swing takes nothing away, so a non-gun
        // starts full and stays usable.
        bulletsLeft = bulletsPerClip;
    }
    // Alpha lost per second. A flash starting at 0.5 is gone after about 0.08 s at 6.5, and after
    // 0.25 s at 2.
    muzzleFlashReduction = projectileCount > 1 ? 2.0f : semiAuto ? 3.5f : 6.5f;
    // The second ray in castRays starts on the water surface and uses this mask, so it does not
    // stop on the water layer again.
    liquidMask = bulletMask & ~int(layerBit(kWaterLayer));
    // A stamp before time 0 lets the first shot pass the rate check at once for fire rates up to
    // one second.
    shootStartTime = -1.0f;
    shotSpreadAmt = shotSpread;
    gunAngles = gunAnglesTarget;
    object().setLocalEuler(gunAngles);
    if (ClipPlayer* own = object().getComponent<ClipPlayer>()) {
        if (ClipState* c = weapons::clipNamed(own, "RifleSprinting")) c->speed = -1.5f;
        if (PistolSprintAnim)
            if (ClipState* c = weapons::clipNamed(own, "PistolSprinting")) c->speed = -1.5f;
    }
    if (ClipPlayer* mesh = meshClips()) {
        if (ClipState* c = weapons::clipNamed(mesh, "Fire")) c->speed = fireAnimSpeed;
        if (ClipState* c = weapons::clipNamed(mesh, "Reload")) c->speed = reloadAnimSpeed;
        if (ClipState* c = weapons::clipNamed(mesh, "Ready")) c->speed = readyAnimSpeed;
        if (stepReloader())
            if (ClipState* c = weapons::clipNamed(mesh, "Neutral")) c->speed = 1.5f;
    }
    ammo = std::clamp(ammo, 0, maxAmmo);
    bulletsToReload = std::clamp(bulletsToReload, 0, bulletsPerClip);
    if (isMelee()) canZoom = false;
}

void WeaponBehavior::onEnable() {
    findLinks();
    shownText_ = nullptr;  // another weapon wrote the HUD line meanwhile
    if (unarmed) return;
    PlayerWeapons* rack = PlayerWeaponsComponent.get();
    // Readies the weapon only when the rack is switching to it. The selection made as the level
    // starts passes by without sound or ready clip.
    if (levelTime() > 2.0f && rack && rack->switching) {
        stopReload();
        if (Ironsights* iron = IronsightsComponent.get()) iron->reloading = false;
        if (AudioSource* fx = otherfx.get(); fx && readySnd) {
            fx->volume = 1;
            fx->pitch = engine().time().timeScale;
            fx->playOneShot(readySnd, 1.0f);
        }
        // Fire and the automatic reload hold off until readyTime after this stamp.
        startTime = now() - engine().time().frameDelta;
        gunAngles = gunAnglesTarget;
        object().setLocalEuler(gunAngles);
        if (ClipPlayer* mesh = meshClips(); weapons::clipNamed(mesh, "Ready")) {
            weapons::clipNamed(mesh, "Ready")->speed = readyAnimSpeed;
            mesh->crossFade("Ready", 0.35f);
        }
    }
}

// Cases still waiting are forgotten, so they do not drop out when the weapon is drawn again later.
void WeaponBehavior::onDisable() { pendingShells_ = 0; }

// ------------------------------------------------------------------ each frame

void WeaponBehavior::update() {
    const Time& t = engine().time();
    // While paused nothing below runs, so the flash, the light, the burst and the gun angles stay
    // as they are.
    if (t.timeScale <= 0) return;
    if (AudioSource* fx = otherfx.get()) fx->pitch = t.timeScale;
    if (AudioSource* fx = firefx.get()) fx->pitch = t.timeScale;
    FPSPlayer* player = FPSPlayerComponent.get();
    const float hp = player ? player->hitPoints : 100.0f;
    const float dt = t.frameDelta;
    const float time = now();
    if (!unarmed && hp > 0) {
        if (MeshRenderer* flash = muzzleFlash ? muzzleFlash->getComponent<MeshRenderer>() : nullptr;
            flash && flash->shown) {
            if (muzzleFlashColor.a > 0) {
                muzzleFlashColor.a -= muzzleFlashReduction * dt;
                flash->color = muzzleFlashColor;
            }
            if (muzzleFlashColor.a <= 0) flash->shown = false;
        }
        if (Light* light = muzzleLightObj ? muzzleLightObj->getComponent<Light>() : nullptr;
            light && light->enabled()) {
            // The light stays at full strength for muzzleLightDelay, then loses
            // muzzleLightReduction per second. It is switched off on the frame after it reaches 0.
            if (light->intensity <= 0)
                light->setEnabled(false);
            else if (time > shootStartTime + muzzleLightDelay)
                light->intensity -= muzzleLightReduction * dt;
        }
        requestedReload();
        InputControl* in = InputComponent.get();
        const bool trigger = in && in->fireHold;
        // Releasing the trigger arms the next semi-automatic shot or burst. waterFireState, set by
        // the click under water, takes this branch too until dryClickAndModes sees the trigger
        // released.
        if (!trigger || waterFireState) {
            semiState = false;
            burstHold = false;
        } else if (semiAuto) {
            if (!semiState) {
                // Fire refuses while semiState is set, so the flag goes up after the call. It is
                // set even when Fire refuses, which makes one pull one attempt.
                Fire();
                semiState = true;
            }
        } else if (burstFire) {
            // burstState carries the burst on after the trigger is let go; burstHold keeps a held
            // trigger from starting another.
            if (!burstState && !burstHold) {
                burstState = true;
                if (burstShotsFired < burstShots) burstHold = true;
            }
        } else {
            Fire();
        }
        if (burstState) {
            Ironsights* iron = IronsightsComponent.get();
            PlayerWeapons* rack = PlayerWeaponsComponent.get();
            const ClipState* run = weapons::clipNamed(object().getComponent<ClipPlayer>(), "RifleSprinting");
            // Lowering, reloading, switching or drawing the weapon cuts the burst and clears its
            // count, so the next pull begins a whole one.
            if (!canShoot || (iron && iron->reloading) || (rack && rack->switching) ||
                (run && run->normalizedTime() > 0.35f) || time < startTime + readyTime) {
                burstState = false;
                burstShotsFired = 0;
            }
            // Fire is called each frame and its own rate check spaces the shots. With burstShots
            // 3, gunShot counts to 3, and then the burst waits for the trigger to be released
            // before it resets.
            if (burstShotsFired < burstShots) {
                Fire();
            } else if (!trigger) {
                burstState = false;
                burstShotsFired = 0;
            }
        }
        // Stays set for 0.4 s after the last shot; the rack accepts no switch during that time.
        if (time > shootStartTime + 0.4f) shooting = false;
        updateShells();
    }
    if (!unarmed && dt > 0) {
        for (int i = 0; i < 3; ++i) {
            // Goes the short way round the circle. From 350 toward 10 the difference is 20, so the
            // target becomes 370 and the angle does not swing back through 340 degrees.
            const float target = gunAngles[i] + deltaAngle(gunAngles[i], gunAnglesTarget[i]);
            gunAngles[i] = smoothDamp(gunAngles[i], target, gunAngleVel[i], 0.14f, dt);
        }
        object().setLocalEuler(gunAngles);
    }
}

// ------------------------------------------------------------------ firing

void WeaponBehavior::Fire() {
    // An empty magazine just refuses here; the dry click comes from dryClickAndModes and the
    // automatic reload from raisedStep.
    if (bulletsLeft < 1) return;
    if (semiAuto && semiState) return;
    // Set by raisedStep for reloadLastTime after the final step of a step reload.
    if (lastReload) return;
    const float time = now();
    // fireRate is the least number of seconds between shots, so 0.1 allows about ten a second.
    if (time < shootStartTime + fireRate) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (headUnderWater(walker) && !(fireableUnderwater && !(walker && walker->lowerGunForSwim))) {
        // One click per pull: cantFireState comes back when the trigger is released.
        if (cantFireState) {
            playOther(noammoSnd, 1.0f);
            cantFireState = false;
            waterFireState = true;
        }
        return;
    }
    Ironsights* iron = IronsightsComponent.get();
    const bool reloading = iron && iron->reloading;
    // A step reloader may shoot its way out of a reload once the magazine holds two steps' worth
    // and more than reloadTime has passed since the last step ended. With bulletsToReload 1 it
    // needs two cartridges.
    if (!stepReloader()) {
        if (reloading) return;
    } else if (reloading && !(bulletsLeft >= 2 * bulletsToReload && time > reloadEndTime + reloadTime)) {
        return;
    }
    PlayerWeapons* rack = PlayerWeaponsComponent.get();
    if (!canShoot || (rack && rack->switching)) return;

    // The time a weapon needs after coming up from the lowered pose: 0.2 s for one with the pistol
    // clip, 0.4 s for others. raisedStep stamps recoveryTime at the moment it is raised.
    recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
    if (stepReloader()) bulletsReloaded = 0;
    if (time > recoveryTime + recoveryTimeAmt && time > startTime + readyTime) {
        if (isGun())
            gunShot();
        else
            startRoutine(FireOneShot());
        stopReload();
        if (iron) iron->reloading = false;
        // Reload plays its sound as this source's clip, so the clip is taken off along with the
        // reload.
        if (AudioSource* fx = otherfx.get()) fx->clip = {};
        if (isGun()) {
            MuzzFlash();
            queueShell();
            // Counted after the shot, so recoil and spread see the number of shots before this
            // one: 0 for the first.
            ++bulletsJustFired;
        }
        // With a 0.02 s frame the stamp lies 0.001 s back, so a frame landing exactly fireRate
        // later still passes the rate check in spite of rounding.
        shootStartTime = time - engine().time().frameDelta / 20.0f;
        shooting = true;
    }
}

void WeaponBehavior::shotSound() {
    if (AudioSource* fx = firefx.get()) {
        const float ts = engine().time().timeScale;
        fx->pitch = engine().random().range(0.96f * ts, ts);
        // Dividing by the source's volume makes the result 0.9 at any setting: a volume of 0.6
        // gives a scale of 1.5. A volume of 0 gives 0 instead of a division by zero.
        if (fx->clip) fx->playOneShot(fx->clip, fx->volume > 0 ? 0.9f / fx->volume : 0.0f);
    }
    // Begins a new count of flesh hits, which HitObjectCounted uses to show one impact per shot.
    hitCount = 0;
}

// A gun's shot has no waits, so it runs here at once rather than as a started sequence: a long
// burst of automatic fire then costs no sequence frame per shot.
void WeaponBehavior::gunShot() {
    if (!canShoot) return;
    shotSound();
    if (ClipPlayer* mesh = meshClips(); weapons::clipNamed(mesh, "Fire"))
        weapons::restartClip(mesh, "Fire", fireAnimSpeed, 0.35f);
    WeaponKick();
    --bulletsLeft;
    if (burstFire && !semiAuto) ++burstShotsFired;
    castRays();
    ++shotsFired_;
    ++runTally.shots;
}

// Plays a swing, alternating left and right through swingSide, and casts for a hit after
// meleeSwingDelay so that the blow lands during the motion.
Routine WeaponBehavior::FireOneShot() {
    if (!canShoot) co_return;
    // Fire calls gunShot directly for guns; this branch serves a caller that starts the routine on
    // one.
    if (isGun()) {
        gunShot();
        co_return;
    }
    shotSound();
    Object* cam = mainCamTransform.get();
    ClipPlayer* camAnim = weapons::clipsOf(cam);
    ClipPlayer* mesh = meshClips();
    if (!swingSide) {
        weapons::restartClip(camAnim, "CameraMeleeSwingLeft", 1.6f, 0.35f);
        weapons::restartClip(mesh, "MeleeSwingLeft", fireAnimSpeed, 0.1f);
        swingSide = true;
    } else {
        weapons::restartClip(camAnim, "CameraMeleeSwingRight", 1.7f, 0.35f);
        weapons::restartClip(mesh, "MeleeSwingRight", fireAnimSpeed, 0.1f);
        swingSide = false;
    }
    co_await wait(meleeSwingDelay);
    // castRays fetches the world and the camera itself, so no pointer taken before the wait is
    // used after it.
    castRays();
    ++shotsFired_;
    ++runTally.shots;
}

// Casts one ray per projectile from the camera and passes on what it strikes. The tally goes up by
// at most one per shot: eight pellets with three on receivers count as one hit.
void WeaponBehavior::castRays() {
    PhysicsWorld* world = PhysicsWorld::of(engine());
    Object* cam = mainCamTransform.get();
    if (!world || !cam) return;
    const Vec3 origin = cam->position();
    // A count of 0 or less still casts one ray.
    const int rays = std::max(projectileCount, 1);
    bool hitReceiver = false;
    for (int i = 0; i < rays; ++i) {
        const Vec3 direction = SprayDirection();
        // Spread makes the direction slightly longer than 1, so the cast uses the unit vector. The
        // unscaled one goes on to the hit code.
        const Vec3 unit = normalizeSafe(direction);
        if (isGun()) {
            if (auto hit = world->raycast(origin, unit, range, LayerMask(bulletMask), QueryTriggers::Ignore)) {
                hitReceiver |= HitObjectCounted(*hit, direction);
                // A shot that strikes water hits twice: the surface first, then whatever a second
                // ray finds below it, with the full range measured from the surface.
                if (hit->object && hit->object->compareTag("Water")) {
                    if (auto under =
                            world->raycast(hit->point, unit, range, LayerMask(liquidMask), QueryTriggers::Ignore))
                        hitReceiver |= HitObjectCounted(*under, direction);
                }
            }
        } else {
            // A swing is a thick cast with a third of the player's capsule radius, and its reach
            // grows with playerHeightMod: range 2 with 0.5 gives 2 + 2 * 0.5 * 0.5 = 2.5. If the
            // sphere finds nothing, a plain ray tries over the normal range.
            const float radius = (capsule ? capsule->radius : 0.5f) / 3.0f;
            const float playerHeightMod = FPSWalkerComponent ? FPSWalkerComponent->playerHeightMod : 0.0f;
            auto hit = world->sphereCast(origin, radius, unit, range + range * playerHeightMod * 0.5f,
                                         LayerMask(bulletMask), QueryTriggers::Ignore);
            if (!hit) hit = world->raycast(origin, unit, range, LayerMask(bulletMask), QueryTriggers::Ignore);
            if (hit) hitReceiver |= HitObjectCounted(*hit, direction);
        }
    }
    if (hitReceiver) {
        ++shotsHit_;
        ++runTally.hits;
    }
}

// Picks the spread from stance, aim and fire mode, then widens it for sustained fire. A shotSpread
// of 3, zoomed on a selectable semi-automatic while crouched, gives 3 / 5 * 0.75 = 0.45.
Vec3 WeaponBehavior::SprayDirection() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    const float stance = walker && walker->crouched ? 0.75f : 1.0f;
    const bool selectableSemi = fireModeSelectable && semiAuto;
    float base;
    if (player && player->zoomed && meleeSwingDelay == 0)
        base = selectableSemi ? shotSpread / 5.0f : shotSpread / 3.0f;
    else
        base = selectableSemi ? shotSpread * 0.5f : shotSpread;
    shotSpreadAmt = stance * base;
    const float factor = sustainedSpreadFactor();
    Random& rnd = engine().random();
    const float r1 = rnd.value01(), r2 = rnd.value01();
    // 1 - 2r maps 0..1 onto 1..-1, so the sideways offsets are even in both directions. With z
    // fixed at 1 they are offsets per unit of distance: a spread of 0.02 and a factor of 1.2 stay
    // within 2.4 units at a distance of 100, on each axis.
    const Vec3 local(factor * shotSpreadAmt * (1 - 2 * r1), factor * shotSpreadAmt * (1 - 2 * r2), 1);
    return object().transformDirection(local);
}

float WeaponBehavior::sustainedSpreadFactor() const {
    if (!useRecoilIncrease) return 1.0f;
    if (bulletsJustFired <= shotsBeforeRecoil) return 1.2f;
    const int n = bulletsJustFired - shotsBeforeRecoil;
    // Grows with each shot past shotsBeforeRecoil, more slowly for a larger aimDirRecoilIncrease.
    // Three shots past it with an increase of 2 give 4^0.6, about 2.3.
    return std::pow(float(n + 1), 1.2f / aimDirRecoilIncrease);
}

void WeaponBehavior::WeaponKick() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    const bool prone = walker && walker->prone;
    // Aiming with a gun, or lying prone, gives the plain kick. Otherwise it is 1.75 times as
    // strong, or 2.75 times when moving in a crouch.
    if (meleeSwingDelay == 0 && ((player && player->zoomed) || prone)) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
    } else {
        const bool crouchMoving = walker && walker->crouched && (walker->inputX != 0 || walker->inputY != 0);
        const float scale = crouchMoving ? 2.75f : 1.75f;
        kickUpAmt = kickUp * scale;
        kickSideAmt = kickSide * scale;
    }
    Random& rnd = engine().random();
    const float s = rnd.range(-2 * kickSideAmt, 2 * kickSideAmt);
    // The upward kick has a positive range while the sideways one goes either way. With kickUp 2
    // and scale 1.75, kickUpAmt is 3.5 and u lies between 5.25 and 7.
    const float u = rnd.range(1.5f * kickUpAmt, 2 * kickUpAmt);
    if (Object* cam = mainCamTransform.get()) {
        Vec3 e = cam->localEuler();
        kickRotation = fromEuler(Vec3(e.x - u, e.y - s, e.z));
        // Turns the camera a tenth of the way to the kicked rotation, so a u of 7 lifts it by
        // about 0.7 degrees.
        cam->setLocalRotation(slerp(cam->localRotation(), kickRotation, 0.1f));
    }
    if (!useViewClimb) return;
    SmoothMouseLook* look = MouseLookComponent.get();
    if (!look) return;
    float fUp = 1.0f, fSide = 1.0f;
    if (useRecoilIncrease) {
        const int n = bulletsJustFired - shotsBeforeRecoil;
        // Past shotsBeforeRecoil the climb grows with each shot; before that it is 1.2, and prone
        // holds it at 0.5 throughout. With viewKickIncrease 2 and n = 3 the result is about 2.3,
        // which makes fUp about 0.38 and fSide about 1.15.
        const float f = n > 0 && !prone ? std::pow(float(n + 1), 1.2f / viewKickIncrease) : prone ? 0.5f : 1.2f;
        fUp = f / 6.0f;
        fSide = f * 0.5f;
    }
    if (viewClimbUp > 0) look->recoilY += u * 0.125f * viewClimbUp * fUp;
    // Part of the sideways climb follows the random kick s; viewClimbRight is added to it as a
    // steady drift.
    if (viewClimbSide > 0 || viewClimbRight > 0) look->recoilX += (s * 0.25f * viewClimbSide + viewClimbRight) * fSide;
}

void WeaponBehavior::HitObject(const RaycastHit& hit, Vec3 direction) { HitObjectCounted(hit, direction); }

// Pushes the body, delivers the damage and draws the effects for one ray. The returned flag tells
// castRays whether a receiver took the shot.
bool WeaponBehavior::HitObjectCounted(const RaycastHit& hit, Vec3 direction) {
    if (Body* body = hit.body; body && body->useGravity && !body->isKinematic) {
        const float step = engine().time().fixedDelta;
        // Dividing by the step length makes the push over one physics step the same at any rate.
        // With force 100 and a 0.02 s step, 50 acts for 0.02 s, an impulse of 1 along a unit
        // direction.
        body->addForceAtPosition(direction * float(force) / (step * 100.0f), hit.point, ForceMode::Force);
    }
    bool received = false;
    Object* o = hit.object;
    if (o) {
        Object* cam = mainCamTransform.get();
        received = shot_receivers::deliver(*o, float(damage), direction, cam ? cam->position() : Vec3(0));
    }
    WeaponEffects* fx = WeaponEffectsComponent.get();
    // Tracers are drawn toward the hit point, so a shot that strikes nothing draws none.
    if (isGun() && fx)
        fx->BulletTracers(direction, muzzleFlash.get(), headUnderWater(FPSWalkerComponent.get()), hit.point);
    if (fx) {
        if (o && o->compareTag("Flesh")) {
            // The rays of one shot share hitCount, so several pellets in flesh show a single
            // impact. Other surfaces get an impact and a mark for each ray.
            ++hitCount;
            if (hitCount == 1) fx->ImpactEffects(hit);
        } else {
            fx->ImpactEffects(hit);
            fx->BulletMarks(hit);
        }
    }
    return received;
}

void WeaponBehavior::MuzzFlash() {
    Object* flashObj = muzzleFlash.get();
    if (!flashObj) return;
    Light* light = muzzleLightObj ? muzzleLightObj->getComponent<Light>() : nullptr;
    // Under water the light is not switched on and the flash takes the rack's water colour;
    // without a rack it keeps its last colour.
    if (!headUnderWater(FPSWalkerComponent.get())) {
        if (light) {
            light->setEnabled(true);
            light->intensity = 8.0f;
        }
        muzzleFlashColor.r = muzzleFlashColor.g = muzzleFlashColor.b = 1;
    } else if (PlayerWeapons* rack = PlayerWeaponsComponent.get()) {
        muzzleFlashColor.r = rack->waterMuzzleFlashColor.r;
        muzzleFlashColor.g = rack->waterMuzzleFlashColor.g;
        muzzleFlashColor.b = rack->waterMuzzleFlashColor.b;
    }
    Random& rnd = engine().random();
    // Starts the alpha that update fades out, hiding the flash when it reaches 0.
    muzzleFlashColor.a = rnd.range(0.4f, 0.5f);
    if (MeshRenderer* r = flashObj->getComponent<MeshRenderer>()) {
        r->color = muzzleFlashColor;
        r->shown = true;
    }
    // A random roll about the forward axis makes successive flashes look different.
    float angle = rnd.range(0.0f, 360.0f);
    if (angle >= 360.0f) angle = 0;
    flashObj->setLocalRotation(angleAxis(angle, axis::forward));
}

// ------------------------------------------------------------------ shells

void WeaponBehavior::queueShell() {
    if (!shellPrefabRB && !shellPrefabMesh) return;
    // Without a delay the case leaves at once; otherwise its due time is queued for updateShells.
    if (shellEjectDelay <= 0) {
        ejectShell();
        return;
    }
    // A full queue drops the case: the array is fixed and must not be written past
    // kMaxPendingShells.
    if (pendingShells_ < kMaxPendingShells) pendingShellTimes_[pendingShells_++] = now() + shellEjectDelay;
}

void WeaponBehavior::updateShells() {
    if (pendingShells_ == 0) return;
    const float time = now();
    int kept = 0;
    // Ejects the cases that are due and moves the rest to the front. `kept` cannot pass `i`, so no
    // unread time is overwritten. With 1.0, 1.2 and 1.4 queued at time 1.1, one case leaves and
    // 1.2 and 1.4 move down.
    for (int i = 0; i < pendingShells_; ++i) {
        if (time >= pendingShellTimes_[i])
            ejectShell();
        else
            pendingShellTimes_[kept++] = pendingShellTimes_[i];
    }
    pendingShells_ = kept;
}

// The same delay as a routine. It does not use the queue, so stopShells has no effect on it.
Routine WeaponBehavior::SpawnShell() {
    if (shellEjectDelay > 0) co_await wait(shellEjectDelay);
    ejectShell();
}

void WeaponBehavior::stopShells() { pendingShells_ = 0; }

void WeaponBehavior::warmShellPools() {
    // Pools are kept per template for the scene; a weapon asks again only after a scene change.
    if (!shellPool_ && shellPrefabRB) shellPool_ = ObjectPool::forTemplate(engine(), shellPrefabRB, kShellPoolSize);
    if (!modelPool_ && shellPrefabMesh) modelPool_ = ObjectPool::forTemplate(engine(), shellPrefabMesh, kShellPoolSize);
}

// A case can be made of two pooled objects, a physics body and a visible model; either may be
// missing. Without an ejection port nothing happens.
void WeaponBehavior::ejectShell() {
    Object* port = shellEjectPosition.get();
    if (!port) return;
    const Vec3 at = port->position();
    const Quat rot = port->rotation();
    warmShellPools();
    const float life = float(shellDuration) + 0.5f;
    Object* body = shellPool_ ? shellPool_->take(at, rot, life) : nullptr;
    Object* model = modelPool_ ? modelPool_->take(at, rot, life) : nullptr;
    if (model) model->setLocalScale(shellScale);
    Random& rnd = engine().random();
    // Varies each axis on its own: 0.7 to 1.1 times the side value, 0.6 to 1.1 up and 0.4 to 0.6
    // forward.
    shellEjectDirection = Vec3(shellSide * (0.7f + 0.4f * rnd.value01()), shellUp * (0.6f + 0.5f * rnd.value01()),
                               shellForward * (0.4f + 0.2f * rnd.value01()));
    if (!body) return;
    if (Body* rb = body->getComponent<Body>()) {
        // A pooled body may still have the speed of its last flight, which would add to the new
        // impulse.
        rb->setVelocity(Vec3(0));
        rb->addForce(object().transformDirection(shellEjectDirection) * shellForce, ForceMode::Impulse);
    }
    if (ShellEjection* shell = body->getComponent<ShellEjection>()) {
        // The links are filled in before launch, since a reused case may hold those of an earlier
        // shot.
        shell->playerObj = playerObj;
        shell->FPSPlayerComponent = FPSPlayerComponent;
        shell->lerpShell = model;
        shell->gunObj = &object();
        shell->launch();
    }
}

// ------------------------------------------------------------------ ammunition and reload

void WeaponBehavior::playOther(const AudioClipRef& clip, float volume) {
    AudioSource* fx = otherfx.get();
    if (!fx || !clip) return;
    fx->volume = 1;
    fx->pitch = 1;
    fx->playOneShot(clip, volume);
}

// A step reload starts its next pass before it has finished itself, so more than one routine can
// be alive. Each id has its own place, so that stopReload reaches them all.
void WeaponBehavior::startReload() {
    for (RoutineId& id : reloads_) {
        if (!id) {
            id = startRoutine(Reload());
            return;
        }
    }
    // Every slot taken means older steps are long finished or stuck; the newest one wins.
    stopReload();
    reloads_[0] = startRoutine(Reload());
}

// Ends the routines but leaves the `reloading` flag alone; Fire, onEnable, interruptReload and the
// rack's SelectWeapon clear that themselves.
void WeaponBehavior::stopReload() {
    for (RoutineId& id : reloads_) {
        if (id) stopRoutine(id);
        id = {};
    }
}

void WeaponBehavior::requestedReload() {
    FPSPlayer* player = FPSPlayerComponent.get();
    InputControl* in = InputComponent.get();
    Ironsights* iron = IronsightsComponent.get();
    if (!in || (player && player->hitPoints <= 0)) return;
    if (in->reloadPress && !(iron && iron->reloading) && ammo > 0 && bulletsLeft < bulletsPerClip &&
        now() > shootStartTime + fireRate && !in->fireHold) {
        // Keeps interruptReload from granting an early fill until raisedStep finds the weapon
        // raised and clears the flag.
        sprintReloadState = true;
        startReload();
    }
}

// Moves rounds from the reserve without changing the total. With a clip of 30 and 12 loaded, a
// reserve of 50 leaves 30 and 32, and a reserve of 10 leaves 22 and 0.
void WeaponBehavior::fillMagazine() {
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (ammo >= bulletsNeeded) {
        ammo -= bulletsNeeded;
        bulletsLeft = bulletsPerClip;
        log::info("Reloaded 0");
        log::info(std::to_string(bulletsNeeded));
    } else {
        bulletsLeft += ammo;
        ammo = 0;
    }
    log::info("Reloaded 1");
}

// A magazine weapon waits reloadTime once and fills up. A step reloader adds bulletsToReload in
// each pass and starts the next pass itself, until one finds the magazine full or the reserve
// empty.
Routine WeaponBehavior::Reload() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (levelTime() <= 2.0f) co_return;
    // Sprinting with a strong push on either axis refuses the reload; a weaker push or a cancelled
    // sprint lets it go on.
    if (walker && walker->sprintActive && (std::abs(horizontal) > 0.75f || std::abs(vertical) > 0.75f) &&
        !walker->cancelSprint)
        co_return;
    if (walker && walker->hideWeapon) co_return;
    if (ammo < 1) co_return;
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->zoomed = false;
    if (FPSPlayerController* c = FPSPlayerController::find(engine())) {
        if (c->Scope) c->Scope->setActive(false);
        if (c->sniperRetcile) c->sniperRetcile->setActive(false);
        c->reloadPress = true;
    }
    Object* cam = mainCamTransform.get();
    ClipPlayer* camAnim = weapons::clipsOf(cam);
    ClipPlayer* mesh = meshClips();
    // A magazine weapon plays its sound and clips before the wait. A step reloader plays them
    // further down, after each step is loaded.
    if (!stepReloader()) {
        if (AudioSource* fx = otherfx.get(); fx && reloadSnd) {
            fx->volume = 1;
            fx->pitch = engine().time().timeScale;
            fx->clip = reloadSnd;
            fx->play();
        }
        const char* camClip = PistolSprintAnim                           ? "CameraReloadPistol"
                              : (weaponNumber == 5 || weaponNumber == 6) ? "CameraReloadAK47"
                                                                         : "CameraReloadMP5";
        weapons::restartClip(camAnim, camClip, 1.0f, 0.35f);
        weapons::restartClip(mesh, "Reload", reloadAnimSpeed, 0.35f);
    }
    if (Ironsights* iron = IronsightsComponent.get()) iron->reloading = true;
    reloadStartTime = now();
    burstState = false;
    burstShotsFired = 0;
    // The first step loads at once, as bulletsReloaded is still 0; later passes wait, which spaces
    // the steps by reloadTime.
    if (!stepReloader() || bulletsReloaded >= 1) co_await wait(reloadTime);
    // Counted after the wait, so it reflects the magazine as it is now.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    Ironsights* iron = IronsightsComponent.get();
    if (!stepReloader()) {
        if (iron) iron->reloading = false;
        if (FPSPlayerController* c = FPSPlayerController::find(engine())) c->reloadPress = false;
        fillMagazine();
        co_return;
    }
    // The last step may be smaller than the others: 7 of 8 loaded with steps of 2 loads 1.
    const int load = std::min(bulletsNeeded, bulletsToReload);
    if (ammo >= load) {
        bulletsLeft += load;
        ammo -= load;
        bulletsReloaded += bulletsToReload;
    } else {
        bulletsLeft += ammo;
        ammo = 0;
    }
    // bulletsNeeded was taken before this pass loaded anything, so 0 means the magazine was
    // already full. Going from 6 to 8 in steps of 1, the passes see 2, 1 and 0, and the third ends
    // the chain.
    if (bulletsNeeded < 1) {
        if (iron) iron->reloading = false;
        bulletsReloaded = 0;
        co_return;
    }
    startReload();
    AudioSource* fx = otherfx.get();
    // While more steps remain, the normal sound and speed are used; the final step gets its own
    // sound, normal clip speed and the stamp below.
    if (bulletsNeeded > bulletsToReload && ammo > 0) {
        if (fx) fx->clip = reloadSnd;
        if (ClipState* c = weapons::clipNamed(mesh, "Reload")) c->speed = shellRldAnimSpeed;
    } else {
        if (fx) fx->clip = reloadLastSnd;
        if (ClipState* c = weapons::clipNamed(mesh, "Reload")) c->speed = 1.0f;
        // raisedStep sets lastReload from this stamp, which keeps Fire closed for reloadLastTime.
        reloadLastStartTime = now();
        if (iron) iron->reloading = false;
    }
    if (fx) {
        const float ts = engine().time().timeScale;
        fx->volume = 1;
        fx->pitch = engine().random().range(0.95f * ts, ts);
        if (fx->clip) fx->playOneShot(fx->clip, 1.0f);
    }
    if (ClipState* c = weapons::clipNamed(mesh, "Reload")) {
        c->time = 0;
        mesh->crossFade("Reload", 0.35f);
    }
    weapons::restartClip(camAnim, "CameraReloadSingle", 1.0f, 0.35f);
    // Fire measures from here when it decides whether a shot may break into a step reload.
    reloadEndTime = now();
    log::info("Reloaded 2");
}

void WeaponBehavior::interruptReload() {
    Ironsights* iron = IronsightsComponent.get();
    // With no reload under way this returns at once, so raisedStep can call it on each physics
    // step while its reason lasts.
    if (!iron || !iron->reloading) return;
    iron->reloading = false;
    stopReload();
    ClipPlayer* mesh = meshClips();
    if (stepReloader()) {
        bulletsReloaded = 0;
        if (ClipState* c = weapons::clipNamed(mesh, "Neutral")) {
            c->speed = 1.5f;
            mesh->play("Neutral");
        }
    }
    // Which camera clip is running is not recorded, so each candidate is sent to its end.
    if (ClipPlayer* camAnim = weapons::clipsOf(mainCamTransform.get())) {
        for (const char* n :
             {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle", "CameraSwitch"})
            if (ClipState* c = weapons::clipNamed(camAnim, n)) c->setNormalizedTime(1);
    }
    // A magazine reload broken off past its halfway point counts as done. With reloadTime 2 and a
    // start at 10, stopping at 11.2 fills the magazine, while stopping at 10.8 loads nothing.
    if (!stepReloader() && now() - reloadStartTime > reloadTime * 0.5f && !sprintReloadState) {
        fillMagazine();
        sprintReloadState = true;
    } else {
        if (AudioSource* fx = otherfx.get()) fx->clip = {};
        if (!stepReloader())
            if (ClipState* c = weapons::clipNamed(mesh, "Reload")) {
                // The negative speed runs the reload clip back, half as fast again as it normally
                // plays forward.
                c->speed = reloadAnimSpeed * -1.5f;
                mesh->crossFade("Reload", 0.35f);
            }
    }
}

void WeaponBehavior::writeReadout() {
    AmmoText* second = AmmoText2.size() > 1 ? AmmoText2[1].get() : nullptr;
    if (ammoGuiObj && AmmoText2.size() < 2)
        log::once("WeaponBehavior.readout", log::Level::Warn,
                  "WeaponBehavior: the ammunition readout needs two AmmoText entries; the second one is skipped");
    for (AmmoText* t : {AmmoText1.get(), second}) {
        if (!t) continue;
        t->weaponNumber = weaponNumber;
    }
}

void WeaponBehavior::fixedUpdate() {
    // Stands outside the pause check, so the weapon number reaches the readouts even while time is
    // stopped.
    writeReadout();
    const Time& t = engine().time();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (t.timeScale > 0 && t.deltaTime() > 0 && walker) {
        // raisedStep and Reload read these copies, so they are taken before raisedStep runs.
        horizontal = walker->inputX;
        vertical = walker->inputY;
        AmmoText* second = AmmoText2.size() > 1 ? AmmoText2[1].get() : nullptr;
        for (AmmoText* a : {AmmoText1.get(), second}) {
            if (!a) continue;
            a->ammoGui = bulletsLeft;
            a->ammoGui2 = ammo;
            if (isGun()) {
                a->horizontalOffsetAmt = a->horizontalOffset;
                a->verticalOffsetAmt = a->verticalOffset;
            } else {
                a->horizontalOffsetAmt = a->verticalOffsetAmt = 5.0f;
            }
        }
        if (!unarmed) raisedStep(*walker);
    }
    hudLine();
}

// Settles once per physics step whether the weapon is raised and ready. It first breaks off a
// reload or starts one for an empty magazine, then sets canShoot and sprintState from the walker's
// posture, and lastly handles clicks, fire modes and the pose clip. A player below 1 hit point
// skips everything but the pose.
void WeaponBehavior::raisedStep(FPSRigidBodyWalker& walker) {
    FPSPlayer* player = FPSPlayerComponent.get();
    Ironsights* iron = IronsightsComponent.get();
    InputControl* in = InputComponent.get();
    PlayerWeapons* rack = PlayerWeaponsComponent.get();
    const bool trigger = in && in->fireHold;
    const bool reloading = iron && iron->reloading;
    const float time = now();
    const bool alive = !player || player->hitPoints >= 1.0f;
    if (alive) {
        lastReload = time < reloadLastStartTime + reloadLastTime;
        // Three reasons end a reload: sprinting on the move with the trigger free, pulling the
        // trigger after at least two steps of a step reload, and a hidden weapon.
        const bool interrupt =
            (walker.sprintActive && walker.moving && !lastReload && !trigger && !walker.cancelSprint) ||
            (trigger && stepReloader() && bulletsReloaded >= 2 * bulletsToReload) || walker.hideWeapon;
        if (interrupt) {
            interruptReload();
        } else if (bulletsLeft <= 0 && time > shootStartTime + fireRate && canShoot && ammo >= 1 && !reloading &&
                   !(rack && rack->switching) && time > startTime + readyTime) {
            // Unlike a requested reload this does not set sprintReloadState.
            startReload();
            if (ClipPlayer* mesh = meshClips()) {
                if (!stepReloader())
                    if (ClipState* c = weapons::clipNamed(mesh, "Reload")) c->speed = reloadAnimSpeed;
                if (ClipState* c = weapons::clipNamed(mesh, "Ready")) c->speed = readyAnimSpeed;
            }
        }
        // Cases still queued are dropped as soon as the walker may run.
        if (walker.canRun) stopShells();
        const bool zoomedGun = player && player->zoomed && meleeSwingDelay == 0;
        bool raise = true;
        bool keepSprintReload = false;
        if (walker.hideWeapon) {
            // A hidden weapon goes down for a climb only; hidden for another reason it still
            // counts as raised, but sprintReloadState is kept.
            if (walker.lowerGunForClimb) {
                if (iron) iron->climbMove = isMelee() ? -1.4f : -0.4f;
                canShoot = false;
                sprintState = false;
                raise = false;
            } else {
                keepSprintReload = true;
            }
        } else {
            if (iron) iron->climbMove = 0;
            // The postures that lower the weapon: sprinting or prone, not aiming, crouched,
            // reloading or falling far. Holding the trigger keeps a sprinting player's weapon up,
            // but not a prone one's.
            const bool posture = (walker.sprintActive || walker.prone) && !(iron && iron->reloading) &&
                                 !walker.crouched && !zoomedGun && !walker.cancelSprint &&
                                 (walker.grounded || !walker.jumping) && walker.fallingDistance <= 0.75f &&
                                 (!trigger || walker.prone);
            // Moving sideways counts only when prone; a sprint needs forward or backward input.
            const bool inputs = vertical != 0 || (horizontal != 0 && walker.prone);
            if (posture && inputs) {
                sprintState = false;
                canShoot = false;
                raise = false;
            } else if (posture) {
                keepSprintReload = true;
            }
        }
        if (raise) {
            // Stamped only on the change from lowered to raised. Stamping on every step would keep
            // moving recoveryTime forward, and Fire would not get past its recovery check.
            if (!sprintState) {
                recoveryTime = time;
                sprintState = true;
            }
            canShoot = true;
            if (!keepSprintReload) sprintReloadState = false;
        }
        dryClickAndModes(trigger);
    }
    // Outside the block above, so the pose clip is still handled below 1 hit point.
    lowerPoseStep(walker);
}

void WeaponBehavior::dryClickAndModes(bool trigger) {
    InputControl* in = InputComponent.get();
    Ironsights* iron = IronsightsComponent.get();
    const float time = now();
    // Clicks once per pull, when magazine and reserve are both empty and the weapon is nearly
    // raised.
    if (trigger && cantFireState && canShoot && bulletsLeft <= 0 && ammo <= 0 && lowerPoseTime() < 0.35f) {
        playOther(noammoSnd, 1.0f);
        shooting = false;
        cantFireState = false;
    }
    if (!trigger) {
        cantFireState = true;
        waterFireState = false;
    }
    const bool modePress = in && (in->fireModePress || in->xboxDpadUpPress);
    // fireModeState is lowered by a change and comes back when the button is released, so holding
    // it changes the mode once.
    if (modePress && fireModeState && canShoot && !(iron && iron->reloading) && lowerPoseTime() < 0.35f) {
        burstState = false;
        burstShotsFired = 0;
        // With burstAndAuto the presses go from semi-automatic to burst, to automatic and back.
        // Without it they switch semiAuto on and off and leave burstFire as it is.
        if (fireModeSelectable) {
            if (semiAuto) {
                semiAuto = false;
                fireModeState = false;
                muzzleFlashReduction = projectileCount >= 2 ? 2.0f : 6.5f;
                playOther(noammoSnd, 1.0f);
                if (burstAndAuto && !burstFire) burstFire = true;
            } else {
                if (burstAndAuto && burstFire)
                    burstFire = false;
                else
                    semiAuto = true;
                fireModeState = false;
                muzzleFlashReduction = projectileCount >= 2 ? 2.0f : 3.5f;
                playOther(noammoSnd, 1.0f);
            }
        }
    }
    if (!modePress) fireModeState = true;
    // A pause of 0.75 s ends the run of shots, so spread and view climb start low again.
    if (time > shootStartTime + 0.75f) bulletsJustFired = 0;
}

// Acts only when the wanted pose changes, with sprintAnimState remembering the last one. Lowering
// plays the clip forward and raising plays it backward, starting from where it stands.
void WeaponBehavior::lowerPoseStep(FPSRigidBodyWalker& walker) {
    ClipState* clip = lowerClip();
    ClipPlayer* own = object().getComponent<ClipPlayer>();
    Ironsights* iron = IronsightsComponent.get();
    PlayerWeapons* rack = PlayerWeaponsComponent.get();
    const bool reloading = iron && iron->reloading;
    const bool risingFromProne = walker.midPos < walker.standingCamHeight && walker.proneRisen;
    const float time = now();
    if (!canShoot && !walker.hideWeapon && !walker.crouched && !risingFromProne && !reloading && !walker.cancelSprint &&
        walker.moving) {
        if (sprintAnimState) return;
        // Makes the rack refuse drops and switches for 0.44 s while the weapon changes pose.
        if (rack) rack->sprintSwitchTime = time;
        if (clip) {
            if (clip->normalizedTime() < 0) clip->setNormalizedTime(0);
            clip->speed = PistolSprintAnim ? 4.0f : 2.0f;
            own->crossFade(clip->name(), 0.35f);
        }
        sprintAnimState = true;
        if (rack && rack->switching && reloading)
            if (ClipPlayer* mesh = meshClips(); weapons::clipNamed(mesh, "Reload")) mesh->crossFade("Reload", 0.35f);
    } else if (sprintAnimState) {
        if (rack) rack->sprintSwitchTime = time;
        if (clip) {
            // The clip's time may have run past its end. From 1.8, playing backward would show
            // nothing until it got back to 1, so it starts from 1; the lowering branch treats
            // values below 0 likewise.
            if (clip->normalizedTime() > 1) clip->setNormalizedTime(1);
            clip->speed = PistolSprintAnim ? -4.0f : -2.0f;
            own->crossFade(clip->name(), 0.35f);
        }
        sprintAnimState = false;
    }
}

// Written every physics step (also while paused), so it is formatted into a fixed buffer and
// handed to the text only when it changes.
void WeaponBehavior::hudLine() {
    // The line is shared between weapons, so a disabled one must not overwrite it.
    if (!isActiveAndEnabled()) return;
    MainGameUIManager* ui = MainGameUIManager::instance.get();
    Text* text = ui ? ui->ammoText2.get() : nullptr;
    if (!text) return;
    // The text object is compared as well, so a new one is written even if the numbers have not
    // changed.
    if (bulletsLeft == shownLoaded_ && ammo == shownSpare_ && text == shownText_) return;
    // Two 32-bit numbers of up to 11 characters, the separator and the end mark need 26 bytes, so
    // 32 hold any pair.
    char line[32];
    std::snprintf(line, sizeof line, "%d / %d", bulletsLeft, ammo);
    text->setText(line);
    shownLoaded_ = bulletsLeft;
    shownSpare_ = ammo;
    shownText_ = text;
}

}  // namespace sl
