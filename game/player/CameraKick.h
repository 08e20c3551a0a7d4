// Places the main camera at the player each frame (smoothed, shifted by the lean and the head
// bob), eases its tilt back after kicks, rolls it for leaning and strafing, applies the jump and
// landing kick clips, and dips the gun after a landing. Other components find the player and the
// weapons root through it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class FPSRigidBodyWalker;
class FPSPlayer;
class WorldRecenter;
class Ironsights;

class CameraKick final : public Component {
    SL_COMPONENT(CameraKick)
public:
    ObjectRef gun, weaponObj;
    ObjectRef playerObj;
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<Ironsights> IronsightsComponent;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<WorldRecenter> WorldRecenterComponent;
    // Kick rates driven by the "CameraJump" and "CameraLand" clips; 0 while no clip plays.
    float CameraYawAmt = 0, CameraPitchAmt = 0, CameraRollAmt = 0;
    Vec3 bobAngles{0};
    float returnSpeed = 4.0f;
    bool landState = false;
    float landStartTime = 0, landElapsedTime = 0;
    float landTime = 0.35f;
    float landAmt = 20.0f;
    float landValue = 0;
    float gunDown = 0;
    float dampOriginX = 0, dampOriginY = 0;
    Vec3 tempLerpPos{0};
    Vec3 dampVel{0};
    float camSmoothSpeed = 0.075f;
    float lerpSpeedAmt = 0;
    Vec3 targetPos{0};
    float strafeRollAmt = 0;

    static void describe(Describe<CameraKick>& d);
    void start() override;
    void lateUpdate() override;

private:
    float startTime_ = 0;
};

}  // namespace sl
