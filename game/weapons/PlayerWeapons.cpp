#include "game/weapons/PlayerWeapons.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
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
}

void PlayerWeapons::awake() {}
void PlayerWeapons::start() {}
void PlayerWeapons::update() {}
void PlayerWeapons::lateUpdate() {}
Routine PlayerWeapons::SelectWeapon(int) { co_return; }
void PlayerWeapons::UpdateTotalWeapons() {}
void PlayerWeapons::DropWeapon(int) {}
WeaponBehavior* PlayerWeapons::weaponAt(int i) const {
    if (i < 0 || i >= int(weaponOrder.size()) || !weaponOrder[size_t(i)]) return nullptr;
    return weaponOrder[size_t(i)]->getComponent<WeaponBehavior>();
}

}  // namespace sl
