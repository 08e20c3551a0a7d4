#include "game/weapons/WeaponEffects.h"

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

void WeaponEffects::describe(Describe<WeaponEffects>& d) {
    d.SL_FIELD(PlayerWeaponsComponent)
        .SL_FIELD(WeaponBehaviorComponent)
        .SL_FIELD(weaponObj)
        .SL_FIELD(dirtImpact)
        .SL_FIELD(metalImpact)
        .SL_FIELD(woodImpact)
        .SL_FIELD(waterImpact)
        .SL_FIELD(glassImpact)
        .SL_FIELD(fleshImpact)
        .SL_FIELD(stoneImpact)
        .SL_FIELD(dirtImpactMelee)
        .SL_FIELD(metalImpactMelee)
        .SL_FIELD(woodImpactMelee)
        .SL_FIELD(stoneImpactMelee)
        .SL_FIELD(impactObj)
        .SL_FIELD(dirtMarks)
        .SL_FIELD(metalMarks)
        .SL_FIELD(woodMarks)
        .SL_FIELD(glassMarks)
        .SL_FIELD(stoneMarks)
        .SL_FIELD(dirtMarksMelee)
        .SL_FIELD(metalMarksMelee)
        .SL_FIELD(woodMarksMelee)
        .SL_FIELD(markObj)
        .SL_FIELD(defaultImpactSounds)
        .SL_FIELD(metalImpactSounds)
        .SL_FIELD(woodImpactSounds)
        .SL_FIELD(waterImpactSounds)
        .SL_FIELD(glassImpactSounds)
        .SL_FIELD(fleshImpactSounds)
        .SL_FIELD(stoneImpactSounds)
        .SL_FIELD(defaultImpactSoundsMelee)
        .SL_FIELD(metalImpactSoundsMelee)
        .SL_FIELD(woodImpactSoundsMelee)
        .SL_FIELD(fleshImpactSoundsMelee)
        .SL_FIELD(stoneImpactSoundsMelee)
        .SL_FIELD(hitSound)
        .SL_FIELD(hitVolumeAmt);
}

void FadeOutDecals::describe(Describe<FadeOutDecals>& d) {
    d.SL_FIELD(startTime).SL_FIELD(markDuration).SL_FIELD(hitMesh);
}

void ShellEjection::describe(Describe<ShellEjection>& d) {
    d.SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(PlayerWeaponsComponent)
        .SL_FIELD(WorldRecenterComponent)
        .SL_FIELD(WeaponBehaviorComponent)
        .SL_FIELD(playerObj)
        .SL_FIELD(gunObj)
        .SL_FIELD(lerpShell)
        .SL_FIELD(tempPos)
        .SL_FIELD(tempRot)
        .SL_FIELD(rotated)
        .SL_FIELD(myTransform)
        .SL_FIELD(playerObjTransform)
        .SL_FIELD(FPSMainTransform)
        .SL_FIELD(shellSounds)
        .SL_FIELD(parentState)
        .SL_FIELD(soundState)
        .SL_FIELD(rotateAmt)
        .SL_FIELD(shellRotateUp)
        .SL_FIELD(shellRotateSide)
        .SL_FIELD(shellRemovalTime)
        .SL_FIELD(shellDuration)
        .SL_FIELD(startTime);
}

void BulletLogic::describe(Describe<BulletLogic>& d) { d.SL_FIELD(player).SL_FIELD(destroyTime); }

void WeaponEffects::awake() {}
void WeaponEffects::ImpactEffects(const RaycastHit&) {}
void WeaponEffects::BulletMarks(const RaycastHit&) {}
void WeaponEffects::BulletTracers(Vec3, Object*, bool) {}
void FadeOutDecals::awake() {}
void FadeOutDecals::update() {}
void ShellEjection::update() {}
void ShellEjection::fixedUpdate() {}
void BulletLogic::start() {}
void BulletLogic::update() {}
Routine BulletLogic::remove() { co_return; }
void FlashDestroy::awake() {}

}  // namespace sl
