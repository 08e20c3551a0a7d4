#include "game/weapons/Ironsights.h"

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

void Ironsights::describe(Describe<Ironsights>& d) {
    d.SL_FIELD(SmoothMouseLook)
        .SL_FIELD(PlayerWeaponsComponent)
        .SL_FIELD(FPSWalker)
        .SL_FIELD(VerticalBob)
        .SL_FIELD(HorizontalBob)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(InputComponent)
        .SL_FIELD(WeaponBehaviorComponent)
        .SL_FIELD(playerObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(CameraObj)
        .SL_FIELD(WeapCameraObj)
        .SL_FIELD(gunObj)
        .SL_FIELD(gun)
        .SL_FIELD(mainCamTransform)
        .SL_FIELD(nextPosX)
        .SL_FIELD(nextPosY)
        .SL_FIELD(nextPosZ)
        .SL_FIELD(zPosRecNext)
        .SL_FIELD(newPosX)
        .SL_FIELD(newPosY)
        .SL_FIELD(newPosZ)
        .SL_FIELD(zPosRec)
        .SL_FIELD(dampVel)
        .SL_FIELD(recZDamp)
        .SL_FIELD(tempGunPos)
        .SL_FIELD(defaultFov)
        .SL_FIELD(sprintFov)
        .SL_FIELD(weaponCamFovDiff)
        .SL_FIELD(nextFov)
        .SL_FIELD(newFov)
        .SL_FIELD(FovSmoothSpeed)
        .SL_FIELD(dampFOV)
        .SL_FIELD(zoomMode)
        .SL_FIELD(zoomSensitivity)
        .SL_FIELD(sightsUpSnd)
        .SL_FIELD(sightsDownSnd)
        .SL_FIELD(zoomSfxState)
        .SL_FIELD(reloading)
        .SL_FIELD(sprintStrafeRoll)
        .SL_FIELD(walkStrafeRoll)
        .SL_FIELD(cameraIdleBob)
        .SL_FIELD(cameraSwimBob)
        .SL_FIELD(WalkHorizontalBobAmount)
        .SL_FIELD(WalkVerticalBobAmount)
        .SL_FIELD(WalkBobPitchAmount)
        .SL_FIELD(WalkBobRollAmount)
        .SL_FIELD(WalkBobYawAmount)
        .SL_FIELD(WalkBobSpeed)
        .SL_FIELD(CrouchHorizontalBobAmount)
        .SL_FIELD(CrouchVerticalBobAmount)
        .SL_FIELD(CrouchBobPitchAmount)
        .SL_FIELD(CrouchBobRollAmount)
        .SL_FIELD(CrouchBobYawAmount)
        .SL_FIELD(CrouchBobSpeed)
        .SL_FIELD(ProneHorizontalBobAmount)
        .SL_FIELD(ProneVerticalBobAmount)
        .SL_FIELD(ProneBobPitchAmount)
        .SL_FIELD(ProneBobRollAmount)
        .SL_FIELD(ProneBobYawAmount)
        .SL_FIELD(ProneBobSpeed)
        .SL_FIELD(ZoomHorizontalBobAmount)
        .SL_FIELD(ZoomVerticalBobAmount)
        .SL_FIELD(ZoomBobPitchAmount)
        .SL_FIELD(ZoomBobRollAmount)
        .SL_FIELD(ZoomBobYawAmount)
        .SL_FIELD(ZoomBobSpeed)
        .SL_FIELD(SprintHorizontalBobAmount)
        .SL_FIELD(SprintVerticalBobAmount)
        .SL_FIELD(SprintBobPitchAmount)
        .SL_FIELD(SprintBobRollAmount)
        .SL_FIELD(SprintBobYawAmount)
        .SL_FIELD(SprintBobSpeed)
        .SL_FIELD(horizontalGunPosAmt)
        .SL_FIELD(weaponSprintXPositionAmt)
        .SL_FIELD(HBamt)
        .SL_FIELD(HRamt)
        .SL_FIELD(HYamt)
        .SL_FIELD(HPamt)
        .SL_FIELD(GBamt)
        .SL_FIELD(gunup)
        .SL_FIELD(gunRunSide)
        .SL_FIELD(gunRunUp)
        .SL_FIELD(sprintBob)
        .SL_FIELD(sprintBobAmtX)
        .SL_FIELD(sprintBobAmtY)
        .SL_FIELD(yDampSpeed)
        .SL_FIELD(zDampSpeed)
        .SL_FIELD(bobDir)
        .SL_FIELD(bobMove)
        .SL_FIELD(sideMove)
        .SL_FIELD(switchMove)
        .SL_FIELD(climbMove)
        .SL_FIELD(jumpmove)
        .SL_FIELD(jumpAmt)
        .SL_FIELD(idleX)
        .SL_FIELD(idleY)
        .SL_FIELD(side)
        .SL_FIELD(raise)
        .SL_FIELD(gunAnimTime)
        .SL_FIELD(proneSwayX)
        .SL_FIELD(proneSwayY);
}

void Ironsights::start() {}
void Ironsights::update() {}

}  // namespace sl
