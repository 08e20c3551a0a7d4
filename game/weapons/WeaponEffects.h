// What the player's shots leave behind: the hit sound and impact burst chosen by the surface
// tag, bullet marks and their fading, shells that fly as bodies while a model follows them, a
// self-moving visual bullet and the stray muzzle-flash hider.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

#include <vector>

namespace sl {

class PlayerWeapons;
class WeaponBehavior;
class FPSPlayer;
class FPSRigidBodyWalker;
class WorldRecenter;
class MeshRenderer;
struct RaycastHit;

class WeaponEffects final : public Component {
    SL_COMPONENT(WeaponEffects)
public:
    Ref<PlayerWeapons> PlayerWeaponsComponent;
    Ref<WeaponBehavior> WeaponBehaviorComponent;
    ObjectRef weaponObj;
    TemplateRef dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact, stoneImpact;
    TemplateRef dirtImpactMelee, metalImpactMelee, woodImpactMelee, stoneImpactMelee;
    TemplateRef impactObj;
    std::vector<TemplateRef> dirtMarks, metalMarks, woodMarks, glassMarks, stoneMarks;
    std::vector<TemplateRef> dirtMarksMelee, metalMarksMelee, woodMarksMelee;
    TemplateRef markObj;
    std::vector<AudioClipRef> defaultImpactSounds, metalImpactSounds, woodImpactSounds, waterImpactSounds,
        glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
    std::vector<AudioClipRef> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
        fleshImpactSoundsMelee, stoneImpactSoundsMelee;
    AudioClipRef hitSound;
    float hitVolumeAmt = 1.0f;
    // Shown where a shot lands and along an automatic gun's shot; come from pools.
    TemplateRef tracerObj;
    int tracerEvery = 1;
    int markPoolSize = 64, burstPoolSize = 12, tracerPoolSize = 12;

    static void describe(Describe<WeaponEffects>& d);
    void awake() override;
    void start() override;

    void ImpactEffects(const RaycastHit& hit);
    void BulletMarks(const RaycastHit& hit);
    // No trace of its own for most guns; automatic guns draw a tracer from the muzzle to
    // `hitPoint` on every `tracerEvery`-th shot.
    void BulletTracers(Vec3 direction, Object* MuzzleFlashTransform, bool submerged, Vec3 hitPoint);

    // Every sound list a surface can select and every mark list must hold something.
    void contentRules(std::vector<std::string>& problems) const;

private:
    bool meleeHit() const;
    Object* fromPool(const TemplateRef& t, int capacity, Vec3 at, Quat rot, float lifetime);
};

// On every bullet-mark template: holds the mark, fades it, drops it with a broken object.
class FadeOutDecals final : public Component {
    SL_COMPONENT(FadeOutDecals)
public:
    float startTime = 0;
    int markDuration = 10;
    Ref<MeshRenderer> hitMesh;

    static void describe(Describe<FadeOutDecals>& d);
    void awake() override;
    void onEnable() override;
    void update() override;

    // The mark's own scale, restored each time a pooled mark is placed again.
    Vec3 baseScale() const { return baseScale_; }

private:
    Vec3 baseScale_{1};
    float baseAlpha_ = 1;
};

// On the physical shell template: rides with the weapon briefly, then falls free while the
// visible model follows it smoothly.
class ShellEjection final : public Component {
    SL_COMPONENT(ShellEjection)
public:
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<PlayerWeapons> PlayerWeaponsComponent;
    Ref<WorldRecenter> WorldRecenterComponent;
    Ref<WeaponBehavior> WeaponBehaviorComponent;
    ObjectRef playerObj;
    ObjectRef gunObj;
    ObjectRef lerpShell;
    Vec3 tempPos{0};
    Vec3 tempRot{0};
    bool rotated = false;
    ObjectRef myTransform, playerObjTransform;
    ObjectRef FPSMainTransform;
    std::vector<AudioClipRef> shellSounds;
    bool parentState = true;
    bool soundState = true;
    float rotateAmt = 0.1f;
    float shellRotateUp = 0, shellRotateSide = 0;
    float shellRemovalTime = 0;
    int shellDuration = 0;
    float startTime = 0;

    static void describe(Describe<ShellEjection>& d);
    void update() override;
    void fixedUpdate() override;
    void onContactEnter(const Contact& c) override;

    // The creation step, run once the weapon has handed over its links (every time a pooled
    // shell is thrown).
    void launch();

private:
    void detach(bool addPlayerVelocity, bool fullVelocity);
    ObjectRef home_;  // where the shell and its model go back to when they leave the weapon
};

// A visual bullet: faces the player, flies along its own up axis and removes itself.
class BulletLogic final : public Component {
    SL_COMPONENT(BulletLogic)
public:
    ObjectRef player;
    float destroyTime = 3.0f;

    static void describe(Describe<BulletLogic>& d);
    void start() override;
    void update() override;
    Routine remove();
};

// Hides a stray copy of the muzzle flash the moment it is created.
class FlashDestroy final : public Component {
    SL_COMPONENT(FlashDestroy)
public:
    static void describe(Describe<FlashDestroy>&) {}
    void awake() override;
};

}  // namespace sl
