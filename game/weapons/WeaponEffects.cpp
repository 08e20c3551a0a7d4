/*
 * Turns the player's hits into sounds, impact bursts, surface marks and tracers, and runs the
 * thrown shells and the fading marks. The object's tag and whether the weapon swings or shoots
 * select the sound, burst and mark, and the visual copies are drawn from pools that start() fills
 * in advance. ImpactEffects() stores the rack's current weapon, which BulletMarks() and
 * BulletTracers() then read without refreshing it, so it should run first after a weapon change.
 * Because marks and shells are reused, their starting state is set again at each use: onEnable()
 * does this for a mark's fade, launch() for a shell's timers, links and spin. A launched shell
 * rides on the gun until fixedUpdate() detaches it, while update() eases a separate visible model
 * after the physical body.
 */
#include "game/weapons/WeaponEffects.h"

#include "engine/anim/clip_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particles.h"
#include "engine/fx/pool.h"
#include "engine/physics/body.h"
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

#include <algorithm>
#include <cmath>
#include <string>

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
        .SL_FIELD(hitVolumeAmt)
        .SL_FIELD(tracerObj)
        .SL_FIELD(tracerEvery)
        .SL_FIELD(markPoolSize)
        .SL_FIELD(burstPoolSize)
        .SL_FIELD(tracerPoolSize);
    // Hooks the empty-list checks into the description, so a surface without sounds or marks is
    // reported as a content problem and not just logged at the first hit.
    d.contentRule(&WeaponEffects::contentRules);
}

// The base scale and alpha are not listed because awake() reads them from the object itself.
void FadeOutDecals::describe(Describe<FadeOutDecals>& d) {
    d.SL_FIELD(startTime).SL_FIELD(markDuration).SL_FIELD(hitMesh);
}

// The private home_ link is not listed, since launch() reads it afresh for every throw.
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

namespace {

// The rotation that turns the up axis onto `normal`.
Quat upTo(Vec3 normal) {
    const Vec3 n = normalizeSafe(normal);
    // A nearly vertical normal is almost parallel to the up axis and their cross product would
    // shrink towards zero, so from 0.95 on the forward axis takes over as reference.
    const Vec3 ref = std::abs(n.y) < 0.95f ? axis::up : axis::forward;
    // The double cross product leaves the part of ref that is perpendicular to n. For a wall
    // normal (0, 0, 1), ref is up and fwd becomes (0, 1, 0).
    const Vec3 fwd = normalizeSafe(cross(cross(n, ref), n));
    return lookRotation(fwd, n);
}

// Returns a random entry as a pointer into the list, or null when the list is empty. The entry
// itself may still be an unset clip, so the caller has to test it before playing.
const AudioClipRef* pickSound(const std::vector<AudioClipRef>& list, Random& rnd, std::string_view tag) {
    if (list.empty()) {
        // The key holds the tag alone, so the gun and melee lists of one surface share a single
        // warning.
        log::once(std::string("WeaponEffects.sounds.") + std::string(tag), log::Level::Warn,
                  "WeaponEffects: no hit sounds for surface \"" + std::string(tag) + "\"; the hit is silent");
        return nullptr;
    }
    return &list[rnd.index(list.size())];
}

}  // namespace

// Appends one line per empty list and leaves earlier entries in problems alone. Glass and water
// have no melee sound list because ImpactEffects() uses the same one for both kinds of hit. Unset
// entries inside a filled list are not reported.
void WeaponEffects::contentRules(std::vector<std::string>& problems) const {
    const std::pair<const char*, const std::vector<AudioClipRef>*> sounds[] = {
        {"defaultImpactSounds", &defaultImpactSounds},
        {"metalImpactSounds", &metalImpactSounds},
        {"woodImpactSounds", &woodImpactSounds},
        {"waterImpactSounds", &waterImpactSounds},
        {"glassImpactSounds", &glassImpactSounds},
        {"fleshImpactSounds", &fleshImpactSounds},
        {"stoneImpactSounds", &stoneImpactSounds},
        {"defaultImpactSoundsMelee", &defaultImpactSoundsMelee},
        {"metalImpactSoundsMelee", &metalImpactSoundsMelee},
        {"woodImpactSoundsMelee", &woodImpactSoundsMelee},
        {"fleshImpactSoundsMelee", &fleshImpactSoundsMelee},
        {"stoneImpactSoundsMelee", &stoneImpactSoundsMelee},
    };
    for (auto& [name, list] : sounds)
        if (list->empty()) problems.push_back(std::string("field '") + name + "': no hit sound for its surface");
    const std::pair<const char*, const std::vector<TemplateRef>*> marks[] = {
        {"dirtMarks", &dirtMarks},
        {"metalMarks", &metalMarks},
        {"woodMarks", &woodMarks},
        {"glassMarks", &glassMarks},
        {"stoneMarks", &stoneMarks},
        {"dirtMarksMelee", &dirtMarksMelee},
        {"metalMarksMelee", &metalMarksMelee},
        {"woodMarksMelee", &woodMarksMelee},
    };
    for (auto& [name, list] : marks)
        if (list->empty()) problems.push_back(std::string("field '") + name + "': no bullet mark for its surface");
}

// Finds the rack below weaponObj, which start() needs in order to reach the weapons. Without
// weaponObj the link keeps the value it already had.
void WeaponEffects::awake() {
    if (Object* root = weaponObj.get()) PlayerWeaponsComponent = root->getComponentInChildren<PlayerWeapons>(true);
}

// Every pool a shot can draw from is filled as the level starts. Made at the first hit on each
// surface instead, a pool clones all its copies in the middle of a fight: a hitch, and the one
// source of heap allocations left in the fight's frames.
void WeaponEffects::start() {
    Engine& e = engine();
    // The capacities here match those passed by ImpactEffects(), BulletMarks() and
    // BulletTracers(). Keep them the same, as both sides ask for the pool by template and
    // capacity. Unset templates are skipped.
    for (const TemplateRef* t :
         {&dirtImpact, &metalImpact, &woodImpact, &waterImpact, &glassImpact, &fleshImpact, &stoneImpact,
          &dirtImpactMelee, &metalImpactMelee, &woodImpactMelee, &stoneImpactMelee})
        if (*t) ObjectPool::forTemplate(e, *t, burstPoolSize);
    for (const std::vector<TemplateRef>* list : {&dirtMarks, &metalMarks, &woodMarks, &glassMarks, &stoneMarks,
                                                 &dirtMarksMelee, &metalMarksMelee, &woodMarksMelee})
        for (const TemplateRef& t : *list)
            if (t) ObjectPool::forTemplate(e, t, markPoolSize);
    if (tracerObj) ObjectPool::forTemplate(e, tracerObj, tracerPoolSize);
    // Shell templates belong to the weapons, so each one warms its own pools. lastSlot() is itself
    // a valid index, hence the inclusive loop, and empty slots are passed over.
    if (PlayerWeapons* rack = PlayerWeaponsComponent.get())
        for (int i = 0; i <= rack->lastSlot(); ++i)
            if (WeaponBehavior* w = rack->weaponAt(i)) w->warmShellPools();
}

// A nonzero swing delay alone decides this, so an unarmed weapon with a delay counts as melee here
// although WeaponBehavior::isMelee() says otherwise. With no weapon stored, the hit is treated as
// a gunshot.
bool WeaponEffects::meleeHit() const {
    const WeaponBehavior* w = WeaponBehaviorComponent.get();
    return w && w->meleeSwingDelay != 0;
}

// Returns null when there is no pool or the pool hands out nothing, so callers must check the
// result before using it.
Object* WeaponEffects::fromPool(const TemplateRef& t, int capacity, Vec3 at, Quat rot, float lifetime) {
    ObjectPool* pool = ObjectPool::forTemplate(engine(), t, capacity);
    return pool ? pool->take(at, rot, lifetime) : nullptr;
}

void WeaponEffects::ImpactEffects(const RaycastHit& hit) {
    // Refreshed before meleeHit() is asked, because the player may have switched weapons since the
    // last hit. Without a rack the earlier link stays in use.
    if (PlayerWeapons* rack = PlayerWeaponsComponent.get())
        WeaponBehaviorComponent = rack->CurrentWeaponBehaviorComponent;
    const bool melee = meleeHit();
    const std::string_view tag = hit.object ? std::string_view(hit.object->tag()) : std::string_view();
    const std::vector<AudioClipRef>* sounds;
    // Tags must match exactly. A hit without an object has an empty tag and, like any unlisted
    // tag, ends in the dirt and default branch. Glass and water ignore the melee flag, and flesh
    // changes its sounds but not its burst.
    if (tag == "Glass") {
        impactObj = glassImpact, sounds = &glassImpactSounds;
    } else if (tag == "Wood") {
        impactObj = melee ? woodImpactMelee : woodImpact, sounds = melee ? &woodImpactSoundsMelee : &woodImpactSounds;
    } else if (tag == "Stone") {
        impactObj = melee ? stoneImpactMelee : stoneImpact,
        sounds = melee ? &stoneImpactSoundsMelee : &stoneImpactSounds;
    } else if (tag == "Flesh") {
        impactObj = fleshImpact, sounds = melee ? &fleshImpactSoundsMelee : &fleshImpactSounds;
    } else if (tag == "Metal") {
        impactObj = melee ? metalImpactMelee : metalImpact,
        sounds = melee ? &metalImpactSoundsMelee : &metalImpactSounds;
    } else if (tag == "Water") {
        impactObj = waterImpact, sounds = &waterImpactSounds;
    } else {
        impactObj = melee ? dirtImpactMelee : dirtImpact,
        sounds = melee ? &defaultImpactSoundsMelee : &defaultImpactSounds;
    }
    Random& rnd = engine().random();
    // A gun keeps the previous clip when the list's first entry is unset.
    if (melee || (!sounds->empty() && (*sounds)[0]))
        if (const AudioClipRef* c = pickSound(*sounds, rnd, tag.empty() ? "Untagged" : tag)) hitSound = *c;
    // The condition above skips pickSound() for a gun with an empty list, so it is called here
    // just to log the missing sounds; its null result is dropped.
    if (sounds->empty() && !melee) pickSound(*sounds, rnd, tag.empty() ? "Untagged" : tag);
    const WeaponBehavior* w = WeaponBehaviorComponent.get();
    // The pellet count is tested first, so a semi-automatic gun with 8 projectiles plays at 0.35
    // and not 1.0, which keeps many hits from one shot from adding up too loudly. A
    // single-projectile semi-automatic gives 1.0; anything else, including no weapon, gives 0.8.
    hitVolumeAmt = w && w->projectileCount >= 2 ? 0.35f : w && w->semiAuto ? 1.0f : 0.8f;
    if (hitSound) playClipAt(hitSound, hit.point, hitVolumeAmt);
    // The burst starts 0.02 off the surface along the normal, so that it does not begin inside the
    // hit object.
    if (impactObj) fromPool(impactObj, burstPoolSize, hit.point + hit.normal * 0.02f, upTo(hit.normal), 1.0f);
}

// Chooses a mark by tag, attaches a pooled holder to the hit object so that the mark moves with
// it, then lays the mark on the surface with a random size and turn.
void WeaponEffects::BulletMarks(const RaycastHit& hit) {
    const bool melee = meleeHit();
    Object* o = hit.object;
    const std::string_view tag = o ? std::string_view(o->tag()) : std::string_view();
    const std::vector<TemplateRef>* list;
    if (!melee) {
        list = tag == "Dirt"    ? &dirtMarks
               : tag == "Metal" ? &metalMarks
               : tag == "Wood"  ? &woodMarks
               : tag == "Glass" ? &glassMarks
               : tag == "Stone" ? &stoneMarks
                                : &dirtMarks;
    } else {
        // Glass shares its gun marks, and stone has no melee list of its own, so it falls through
        // to the dirt marks.
        list = tag == "Dirt"    ? &dirtMarksMelee
               : tag == "Metal" ? &metalMarksMelee
               : tag == "Wood"  ? &woodMarksMelee
               : tag == "Glass" ? &glassMarks
                                : &dirtMarksMelee;
    }
    // Tested before the empty-list check, so surfaces that take no mark raise no warning about
    // missing ones.
    if (!hit.collider || !o || o->layer() == 9 || tag == "NoHitMark" || tag == "PickUp" || tag == "Flesh" ||
        tag == "Water")
        return;
    if (list->empty()) {
        log::once(std::string("WeaponEffects.marks.") + std::string(tag), log::Level::Warn,
                  "WeaponEffects: no bullet marks for surface \"" + std::string(tag) + "\"; no mark is left");
        return;
    }
    Random& rnd = engine().random();
    markObj = (*list)[rnd.index(list->size())];
    // An unset entry in the list means that this hit leaves no mark.
    if (!markObj) return;
    // The pooled copy is the holder; the mark is its first child (or the holder itself).
    Object* holder = fromPool(markObj, markPoolSize, hit.point, o->rotation(), 30.0f);
    if (!holder) return;
    Object* mark = holder->child(0) ? holder->child(0) : holder;
    holder->setParent(o, false);
    holder->setLocalScale(Vec3(1));
    holder->setRotation(o->rotation());
    const Vec3 s = o->localScale();
    // Cancels the hit object's scale so the mark is not stretched: an object scaled (2, 1, 0.5)
    // gives the holder (0.5, 1, 2). This works along the object's axes, which is why the holder
    // first takes its rotation. A zero component counts as 1 to avoid dividing by zero.
    holder->setLocalScale(Vec3(1.0f / (s.x != 0 ? s.x : 1), 1.0f / (s.y != 0 ? s.y : 1), 1.0f / (s.z != 0 ? s.z : 1)));
    // Raised 0.025 along the normal, since a mark lying exactly in the surface would flicker
    // against it.
    mark->setPositionAndRotation(hit.point + hit.normal * 0.025f, upTo(hit.normal));
    FadeOutDecals* fade = mark->getComponent<FadeOutDecals>();
    // A pooled mark still carries the size of its last use. Starting from the stored base scale
    // stops the random changes from piling up over reuses.
    Vec3 scale = fade ? fade->baseScale() : mark->localScale();
    if (!melee) {
        // The same amount goes to x and z, the two axes lying in the surface; y points along the
        // normal and stays. A base of 1 ends between 0.75 and 1.25.
        const float r = rnd.range(-0.25f, 0.25f);
        scale.x += r;
        scale.z += r;
    }
    mark->setLocalScale(scale);
    const int degrees = rnd.rangeInt(-50, 49);
    // The turn is multiplied on the left, so it spins the mark about the world-space normal after
    // it has been laid flat and does not tilt it off the surface.
    mark->setRotation(angleAxis(float(degrees), normalizeSafe(hit.normal)) * mark->rotation());
}

// Draws nothing for semi-automatic, multi-projectile or unarmed weapons, for submerged shots, or
// while no weapon is stored.
void WeaponEffects::BulletTracers(Vec3, Object* MuzzleFlashTransform, bool submerged, Vec3 hitPoint) {
    const WeaponBehavior* w = WeaponBehaviorComponent.get();
    if (!tracerObj || !MuzzleFlashTransform || submerged || !w || w->semiAuto || w->projectileCount > 1 || w->unarmed)
        return;
    // With tracerEvery at 3, shots whose bulletsJustFired is 3, 6 or 9 get a tracer. A value of 1
    // or less skips the test, which also keeps zero out of the modulo.
    if (tracerEvery > 1 && w->bulletsJustFired % tracerEvery != 0) return;
    const Vec3 from = MuzzleFlashTransform->position();
    if (Object* t = fromPool(tracerObj, tracerPoolSize, from, Quat(1, 0, 0, 0), 0.5f))
        if (Tracer* tr = t->getComponent<Tracer>()) tr->fly(from, hitPoint);
}

// ------------------------------------------------------------------ marks

void FadeOutDecals::awake() {
    // Read once, before BulletMarks() changes the scale or update() lowers the alpha, so both
    // values are those of the untouched template.
    baseScale_ = object().localScale();
    if (MeshRenderer* r = object().getComponent<MeshRenderer>()) baseAlpha_ = r->color.a;
}

// Restarts the clock and restores the alpha for each reuse. Without this, a mark that had faded
// out would come back invisible.
void FadeOutDecals::onEnable() {
    startTime = float(engine().time().time);
    hitMesh = nullptr;
    if (MeshRenderer* r = object().getComponent<MeshRenderer>()) r->color.a = baseAlpha_;
}

void FadeOutDecals::update() {
    // Alpha drops by 1 per second once markDuration has passed. With the default 10, a mark
    // enabled at 20 s with alpha 1 starts fading after 30 s and is gone at about 31 s, well within
    // the 30 s lifetime BulletMarks() asks for.
    if (float(engine().time().time) > startTime + float(markDuration))
        if (MeshRenderer* r = object().getComponent<MeshRenderer>(); r && r->color.a > 0)
            r->color.a = std::max(0.0f, r->color.a - engine().time().frameDelta);
    if (MeshRenderer* under = hitMesh.get(); under && !under->visible()) {
        hitMesh = nullptr;
        if (Object* holder = object().parent()) holder->setActive(false);
    }
}

// ------------------------------------------------------------------ shells

void ShellEjection::launch() {
    // Expects playerObj, gunObj, lerpShell and FPSPlayerComponent to be set already, because the
    // remaining links, the parenting and the spin are derived from them.
    Engine& e = engine();
    const float now = float(e.time().time);
    myTransform = &object();
    playerObjTransform = playerObj;
    if (FPSPlayer* p = FPSPlayerComponent.get()) {
        FPSWalkerComponent = p->FPSWalkerComponent;
        PlayerWeaponsComponent = p->PlayerWeaponsComponent;
        WorldRecenterComponent = p->WorldRecenterComponent;
    }
    if (PlayerWeapons* rack = PlayerWeaponsComponent.get())
        WeaponBehaviorComponent = rack->CurrentWeaponBehaviorComponent;
    // Scales the spin to the physics step: at a fixedDelta of 0.02, step is 2 and a weapon value
    // of 0.25 becomes 0.125. A longer step thus gets a smaller torque.
    const float step = e.time().fixedDelta * 100.0f;
    if (WeaponBehavior* w = WeaponBehaviorComponent.get()) {
        shellRotateUp = w->shellRotateUp / step;
        shellRotateSide = w->shellRotateSide / step;
        shellDuration = w->shellDuration;
    }
    startTime = now;
    parentState = true;
    soundState = true;
    // Must be read before the shell is parented to the gun, or detach() would put it straight back
    // on the weapon.
    home_ = object().parent();
    if (Object* gun = gunObj.get()) {
        object().setParent(gun, true);
        if (Object* model = lerpShell.get()) model->setParent(gun, true);
    }
    shellRemovalTime = now + float(shellDuration);
    Random& rnd = e.random();
    // About half of the shells tumble the other way.
    if (rnd.value01() < 0.5f) shellRotateUp = -shellRotateUp;
    // The smoothed position and rotation restart at the shell; otherwise the model would glide in
    // from where its previous throw ended.
    tempPos = object().position();
    if (Object* model = lerpShell.get()) model->setPosition(tempPos);
    tempRot = object().euler();
    rotateAmt = 0.1f;
    if (Body* rb = object().getComponent<Body>()) {
        // Clears the spin left in a reused body, so the new torques do not add to it.
        rb->setAngularVelocity(Vec3(0));
        rb->addTorque(object().up() * (rnd.range(0.1f, 0.175f) * shellRotateSide), ForceMode::Force);
        // rotateAmt was just set to 0.1, so the factor runs from 0.4 to 0.6. With shellRotateUp at
        // 0.125 the torque is 0.05 to 0.075 in size.
        rb->addTorque(object().right() * (rnd.range(0.4f, rotateAmt * 6.0f) * shellRotateUp), ForceMode::Force);
    }
}

void ShellEjection::update() {
    // The easing factor follows the frame time: at 144 frames per second it is about 0.44, while
    // at 60 it passes 1 and is clamped, so the model sits exactly on the body.
    const float t = clamp01(engine().time().frameDelta * 64.0f);
    Object* model = lerpShell.get();
    if (!model) return;
    tempPos = lerp(tempPos, object().position(), t);
    model->setPosition(tempPos);
    const Vec3 target = object().euler();
    // Angles wrap, so each axis goes through lerpAngle; a plain lerp from 350 to 10 degrees would
    // swing back through 180.
    for (int i = 0; i < 3; ++i) tempRot[i] = lerpAngle(tempRot[i], target[i], t);
    model->setRotation(fromEuler(tempRot));
}

// Returns shell and model to the parent saved by launch() and ends the riding phase. The player's
// velocity is added because a freed shell would otherwise lag behind a moving player; without
// fullVelocity its vertical part is dropped.
void ShellEjection::detach(bool addPlayerVelocity, bool fullVelocity) {
    Object* home = home_.get();
    object().setParent(home, true);
    if (Object* model = lerpShell.get()) model->setParent(home, true);
    Body* rb = object().getComponent<Body>();
    Body* playerBody = playerObj ? playerObj->getComponent<Body>() : nullptr;
    if (rb && playerBody && addPlayerVelocity) {
        Vec3 v = playerBody->velocity();
        if (!fullVelocity) v.y = 0;
        rb->addForce(v, ForceMode::VelocityChange);
    }
    parentState = false;
}

void ShellEjection::fixedUpdate() {
    const float now = float(engine().time().time);
    // Checked before parentState, so the time limit also holds for shells already detached. The
    // model is switched off separately because it is parented beside the shell, not under it.
    if (now > shellRemovalTime) {
        if (Object* model = lerpShell.get()) model->setActive(false);
        object().setActive(false);
        return;
    }
    if (!parentState) return;
    Object* player = playerObj.get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    WorldRecenter* recenter = WorldRecenterComponent.get();
    // True when the player hangs where expected: at the top level if removePrefabRoot is set,
    // otherwise under the walker's mainObj. A missing player or walker also counts as the usual
    // place.
    const bool usualPlace =
        !player || (recenter && recenter->removePrefabRoot ? player->parent() == nullptr
                                                           : !walker || player->parent() == walker->mainObj.get());
    if (usualPlace) {
        PlayerWeapons* rack = PlayerWeaponsComponent.get();
        const bool sprinting = walker && walker->sprintActive && !walker->cancelSprint;
        const bool crawling = walker && walker->prone && walker->moving && walker->grounded;
        // The shell leaves the gun after 0.35 s, or at once on a weapon switch, a sprint or a
        // crawl, when the gun's own motion would drag it along. The player's horizontal velocity
        // is passed on unless sprintActive or canRun is set.
        if (now - startTime > 0.35f || (rack && rack->switching) || sprinting || crawling)
            detach(!(walker && (walker->sprintActive || walker->canRun)), false);
    } else if (now - startTime > 0.5f) {
        // Under any other parent the shell rides for 0.5 s and takes the whole velocity, including
        // the vertical part.
        detach(true, true);
    }
}

void ShellEjection::onContactEnter(const Contact& c) {
    // One sound per throw: the flag is cleared at the first contact even if no clip was played,
    // and launch() sets it again.
    if (soundState) {
        if (!shellSounds.empty()) {
            const AudioClipRef& clip = shellSounds[engine().random().index(shellSounds.size())];
            if (clip) playClipAt(clip, object().position());
        }
        soundState = false;
    }
    // Hides just the model; the body stays active until fixedUpdate() reaches the removal time.
    if (c.object && c.object->layer() == 15)
        if (Object* model = lerpShell.get()) model->setActive(false);
}

// ------------------------------------------------------------------ visual bullet, stray flash

void BulletLogic::start() {
    // A player set beforehand is kept, and the tag search is the fallback. If neither gives one,
    // the bullet keeps its own rotation.
    if (!player) player = engine().findWithTag("Player");
    if (Object* p = player.get()) {
        object().lookAt(p->position());
        Vec3 e = object().localEuler();
        // Replaces only the pitch and keeps the yaw and roll from lookAt(), because update() moves
        // along the up axis and not the forward one.
        object().setLocalEuler(Vec3(90.0f, e.y, e.z));
    }
    startRoutine(remove());
}

// Moves 100 units per second whatever the frame rate, so about 300 units in the default 3 s before
// remove() ends it.
void BulletLogic::update() { object().translate(object().up() * (100.0f * engine().time().frameDelta), true); }

// Started once by start(). Destroying the object is the last step, as nothing of this component
// may be used afterwards.
Routine BulletLogic::remove() {
    co_await wait(destroyTime);
    engine().destroy(&object());
}

void FlashDestroy::awake() {
    // Looks the copy up by its exact name and deactivates the one object find() returns, not the
    // object this component sits on.
    if (Object* stray = engine().find("MuzzleFlash(Clone)")) stray->setActive(false);
}

}  // namespace sl
