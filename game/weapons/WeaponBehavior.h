// One weapon of the player's rack: fire modes and the shot gate, the shot itself (sound,
// animation, kick, one ray per pellet from the main camera, the hit protocol by layer), melee
// swings, the muzzle flash and light, shells, and the ammunition, reload, readiness and lowered
// sprint pose of the weapon. Also carries the per-weapon aiming settings Ironsights reads.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

#include <vector>

namespace sl {

class FPSRigidBodyWalker;
class FPSPlayer;
class InputControl;
class SmoothMouseLook;
class PlayerWeapons;
class Ironsights;
class WeaponEffects;
class AmmoText;
class AudioSource;
class CapsuleCollider;
class ClipPlayer;
class ClipState;
class ObjectPool;
struct RaycastHit;

class WeaponBehavior final : public Component {
    SL_COMPONENT(WeaponBehavior)
public:
    // --- the rack's per-weapon flags ---
    bool haveWeapon = true;
    int weaponNumber = 0;
    bool droppable = true;
    bool dropWillDupe = false;
    bool addsToTotalWeaps = true;
    TemplateRef weaponDropObj;

    // --- firing and hits ---
    ObjectRef playerObj;
    ObjectRef weaponObj;
    ObjectRef weaponMesh;
    int damage = 10;
    int force = 200;
    float range = 100.0f;
    float fireRate = 0.097f;
    int projectileCount = 1;
    int hitCount = 0;
    bool fireModeSelectable = false;
    bool fireModeState = false;
    bool semiAuto = false;
    bool semiState = false;
    bool burstFire = false;
    bool burstAndAuto = false;
    int burstShots = 3;
    bool burstState = false;
    int burstShotsFired = 0;
    bool burstHold = false;
    bool silentShots = false;
    bool fireableUnderwater = true;
    bool waterFireState = false;
    bool unarmed = false;
    float meleeSwingDelay = 0;
    bool swingSide = false;
    float shootStartTime = -1.0f;
    ObjectRef myTransform;
    ObjectRef mainCamTransform;
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<PlayerWeapons> PlayerWeaponsComponent;
    Ref<Ironsights> IronsightsComponent;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<InputControl> InputComponent;
    Ref<SmoothMouseLook> MouseLookComponent;
    Ref<WeaponEffects> WeaponEffectsComponent;
    Vec3 gunAnglesTarget{0};
    Vec3 gunAngles{0};
    Vec3 gunAngleVel{0};
    bool canShoot = true;
    bool shooting = false;
    float fireAnimSpeed = 1.0f;
    int bulletMask = 0;  // bit per layer
    int liquidMask = 0;
    bool cantFireState = false;
    ObjectRef muzzleFlash;
    float muzzleFlashReduction = 6.5f;
    Color muzzleFlashColor{1, 1, 1, 0};
    ObjectRef muzzleLightObj;
    float muzzleLightDelay = 0.1f;
    float muzzleLightReduction = 100.0f;
    int bulletsJustFired = 0;
    float shotSpread = 0;
    float shotSpreadAmt = 0;
    Quat kickRotation{1, 0, 0, 0};
    float kickUp = 7.0f, kickSide = 2.0f;
    float kickUpAmt = 0, kickSideAmt = 0;
    bool useViewClimb = false;
    float viewClimbUp = 1.0f, viewClimbSide = 1.0f, viewClimbRight = 0.75f;
    bool useRecoilIncrease = false;
    int shotsBeforeRecoil = 4;
    float viewKickIncrease = 1.75f;
    float aimDirRecoilIncrease = 2.0f;
    TemplateRef shellPrefabRB;
    TemplateRef shellPrefabMesh;
    Vec3 shellEjectDirection{0};
    ObjectRef shellEjectPosition;
    Vec3 shellScale{1};
    float shellEjectDelay = 0;
    float shellForce = 0.2f;
    float shellUp = 0.75f, shellSide = 1.0f, shellForward = 0.1f;
    float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
    int shellDuration = 5;
    std::vector<Ref<AudioSource>> aSources;
    Ref<AudioSource> firefx;
    Ref<AudioSource> otherfx;
    AudioClipRef fireSnd;
    AudioClipRef noammoSnd;
    Ref<CapsuleCollider> capsule;
    // Declared for scene data; nothing in the weapon's behaviour reads them.
    bool useBarrelSmoke = true;
    int barrelSmokeShots = 0;
    ObjectRef barrelSmokePos;
    bool emitBarrelSmoke = false;
    float barrelSmokeTime = 0;
    Color muzzleSmokeColor{1, 1, 1, 1};
    float muzzleSmokeAlpha = 0.25f;
    ObjectRef laserMat;
    bool reloadState = false;
    ObjectRef cameraObj;

    // --- ammunition, reload and readiness ---
    int ammo = 150;
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    int maxAmmo = 999;
    ObjectRef ammoGuiObj;
    Ref<AmmoText> AmmoText1;
    std::vector<Ref<AmmoText>> AmmoText2;
    bool PistolSprintAnim = false;
    bool sprintAnimState = false;
    bool sprintState = false;
    float recoveryTime = 0;
    float horizontal = 0, vertical = 0;
    int bulletsNeeded = 0;
    int bulletsLeft = 0;
    int bulletsReloaded = 0;
    float reloadTime = 1.75f;
    float reloadStartTime = 0;
    bool sprintReloadState = false;
    float reloadEndTime = 0;
    float reloadAnimSpeed = 1.15f;
    float shellRldAnimSpeed = 0.7f;
    float readyAnimSpeed = 1.0f;
    float readyTime = 0.6f;
    float recoveryTimeAmt = 0;
    float startTime = 0;
    float reloadLastTime = 1.2f;
    float reloadLastStartTime = 0;
    bool lastReload = false;
    AudioClipRef reloadSnd;
    AudioClipRef reloadLastSnd;
    AudioClipRef readySnd;

    // --- aiming, read by Ironsights and GunSway ---
    float weaponUnzoomXPosition = -0.02f, weaponUnzoomYPosition = 0.0127f, weaponUnzoomZPosition = 0;
    float weaponZoomXPosition = -0.07f, weaponZoomYPosition = 0.032f, weaponZoomZPosition = 0;
    float weaponSprintXPosition = 0.075f, weaponSprintYPosition = 0.0075f, weaponSprintZPosition = 0;
    bool canZoom = true;
    float zoomFOV = 55.0f;
    float swayAmountUnzoomed = 1.0f, swayAmountZoomed = 1.0f;
    float sprintBobAmountX = 1.0f, sprintBobAmountY = 1.0f;
    float walkBobAmountX = 1.0f, walkBobAmountY = 1.0f;
    float proneBobAmountX = 1.0f, proneBobAmountY = 1.0f;
    float kickBackAmtUnzoom = -0.025f, kickBackAmtZoom = -0.0175f;
    bool showAimingCrosshair = true;

    static void describe(Describe<WeaponBehavior>& d);
    void awake() override;
    void onEnable() override;
    void update() override;
    void fixedUpdate() override;

    void Fire();
    Routine FireOneShot();
    Routine SpawnShell();
    Routine Reload();
    void HitObject(const RaycastHit& hit, Vec3 direction);
    Vec3 SprayDirection();
    void WeaponKick();
    void MuzzFlash();

    void onDisable() override;

    bool isGun() const { return !unarmed && meleeSwingDelay == 0; }
    bool isMelee() const { return !unarmed && meleeSwingDelay != 0; }
    bool stepReloader() const { return bulletsToReload != bulletsPerClip; }
    // Stops every pending "Reload" step, and every shell still waiting to be thrown.
    void stopReload();
    void stopShells();
    // Makes the pools its shells come from (once per scene), so the first shot clones nothing.
    void warmShellPools();
    // Hit test with the delivery result: true when a damage receiver took the hit.
    bool HitObjectCounted(const RaycastHit& hit, Vec3 direction);

    // Shots this weapon fired and shots of them that reached a damage receiver.
    int shotsFired() const { return shotsFired_; }
    int shotsHit() const { return shotsHit_; }
    // The same over every weapon of the run (the run summary reports them).
    struct Tally {
        int shots = 0, hits = 0;
    };
    static Tally runTally;

private:
    float now() const;
    float levelTime() const;
    ClipPlayer* meshClips() const;
    ClipState* lowerClip() const;
    float lowerPoseTime() const;
    void findLinks();
    void shotSound();
    void gunShot();
    void castRays();
    float sustainedSpreadFactor() const;
    void queueShell();
    void updateShells();
    void ejectShell();
    void playOther(const AudioClipRef& clip, float volume);
    void startReload();
    void requestedReload();
    void fillMagazine();
    void interruptReload();
    void writeReadout();
    void raisedStep(FPSRigidBodyWalker& walker);
    void dryClickAndModes(bool trigger);
    void lowerPoseStep(FPSRigidBodyWalker& walker);
    void hudLine();

    static constexpr int kMaxPendingShells = 8;
    static constexpr int kShellPoolSize = 24;
    Ref<ObjectPool> shellPool_, modelPool_;
    float pendingShellTimes_[kMaxPendingShells] = {};
    int pendingShells_ = 0;
    RoutineId reloads_[4];
    float levelLoadTime_ = 0;
    int shotsFired_ = 0, shotsHit_ = 0;
    int shownLoaded_ = -1, shownSpare_ = -1;
    const void* shownText_ = nullptr;
};

}  // namespace sl
