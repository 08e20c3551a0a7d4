#include "game/weapons/GunSway.h"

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

void GunSway::describe(Describe<GunSway>& d) {
    d.SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(IronsightsComponent)
        .SL_FIELD(HorizontalBob)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(WeaponBehaviorComponent)
        .SL_FIELD(cameraObj)
        .SL_FIELD(playerObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(myTransform)
        .SL_FIELD(dampSpeed)
        .SL_FIELD(dampVelocity1)
        .SL_FIELD(dampVelocity2)
        .SL_FIELD(dampVelocity6)
        .SL_FIELD(targetRotation)
        .SL_FIELD(targetRotation2)
        .SL_FIELD(targetRotationRoll)
        .SL_FIELD(zAxis1)
        .SL_FIELD(zAxis2)
        .SL_FIELD(localSide)
        .SL_FIELD(localRaise)
        .SL_FIELD(localRoll)
        .SL_FIELD(swingAmt)
        .SL_FIELD(swingSpeed)
        .SL_FIELD(rollSpeed)
        .SL_FIELD(gunBobRoll)
        .SL_FIELD(gunBobYaw)
        .SL_FIELD(swayAmount)
        .SL_FIELD(rollSwayAmount)
        .SL_FIELD(walkBobYawAmount)
        .SL_FIELD(walkBobRollAmount)
        .SL_FIELD(sprintBobYawAmount)
        .SL_FIELD(sprintBobRollAmount);
}

void GunSway::start() {}
void GunSway::update() {}

}  // namespace sl
