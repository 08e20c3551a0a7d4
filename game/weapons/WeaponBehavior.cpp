#include "game/weapons/WeaponBehavior.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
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

void WeaponBehavior::awake() {}
void WeaponBehavior::onEnable() {}
void WeaponBehavior::update() {}
void WeaponBehavior::fixedUpdate() {}
void WeaponBehavior::Fire() {}
Routine WeaponBehavior::FireOneShot() { co_return; }
Routine WeaponBehavior::SpawnShell() { co_return; }
Routine WeaponBehavior::Reload() { co_return; }
void WeaponBehavior::HitObject(const RaycastHit&, Vec3) {}
Vec3 WeaponBehavior::SprayDirection() { return axis::forward; }
void WeaponBehavior::WeaponKick() {}
void WeaponBehavior::MuzzFlash() {}

}  // namespace sl
