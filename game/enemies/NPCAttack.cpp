/*
 * Times an enemy's shots and resolves each one with a ray. Fire() lets a shot through when none is
 * in progress and opens a burst; update() measures the time since the last shot, calls Fire()
 * again until the burst is complete, and retires old tracers. FireOneShot() aims, casts the ray,
 * applies push and damage, and starts the tracer and sound, while lateUpdate() shows and hides the
 * muzzle flash it requests. The shooting, doneShooting and shotsFired fields link these steps.
 */
#include "game/enemies/NPCAttack.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/player/FPSPlayer.h"
#include "game/player/LeanColliderDamage.h"
#include "game/weapons/shot_receivers.h"

namespace sl {

namespace {
constexpr double kTracerLife = 0.1;
constexpr float kShotVolume = 0.9f;
// Rays see every layer but "ignore raycast" (2), as the player's use ray and guns do.
constexpr LayerMask kShotLayers = ~layerBit(2);
constexpr int kPropLayer = 9, kPlayerLayer = 11, kEnemyLayer = 13, kBreakableLayer = 19, kLeanLayer = 20;
}  // namespace

void NPCAttack::describe(Describe<NPCAttack>& d) {
    d.SL_FIELD(AIComponent)
        .SL_FIELD(myTransform)
        .SL_FIELD(range)
        .SL_FIELD(inaccuracy)
        .SL_FIELD(fireRate)
        .SL_FIELD(burstShots)
        .SL_FIELD(randomShots)
        .SL_FIELD(force)
        .SL_FIELD(damage)
        .SL_FIELD(damageAmt)
        .SL_FIELD(bulletsPerClip)
        .SL_FIELD(bulletsLeft)
        .SL_FIELD(doneShooting)
        .SL_FIELD(shotsFired)
        .SL_FIELD(randBurstState)
        .SL_FIELD(randShotsAmt)
        .SL_FIELD(shooting)
        .SL_FIELD(mFlashState)
        .SL_FIELD(muzzleFlash)
        .SL_FIELD(firesnd)
        .SL_FIELD(fireSndRandPitch)
        .SL_FIELD(shootStartTime)
        .SL_FIELD(shootElapsedTime)
        .SL_FIELD(laserBullet)
        .SL_FIELD(laserOut);
    d.op("Fire", &NPCAttack::Fire);
    d.op("FireOneShot", &NPCAttack::FireOneShot);
}

void NPCAttack::start() {
    myTransform = &object();
    AIComponent = object().getComponent<AI>();
    bulletsLeft = bulletsPerClip;
    // Puts the last shot two intervals in the past: with fireRate 0.097 the elapsed time at time 0
    // is 0.194, so the gun is ready and no flash is due.
    shootStartTime = -2.0f * fireRate;
    // Tracers are made once and reused, so a fight spawns nothing.
    if (laserBullet) {
        for (ObjectRef& t : tracers_) {
            Object* o = spawn(laserBullet, object().position(), identityQuat());
            if (!o) break;
            // Two points, muzzle and end; showTracer writes to a line only if it has exactly that
            // many.
            if (LineRenderer* line = o->getComponent<LineRenderer>()) line->points.resize(2);
            o->setActive(false);
            t = o;
        }
    }
    if (MeshRenderer* flash = muzzleFlash.get()) flash->shown = false;
}

void NPCAttack::update() {
    const double t = engine().time().time;
    shootElapsedTime = static_cast<float>(t) - shootStartTime;
    // Cleared before the burst check, so that the Fire() call below can shoot in this same frame.
    if (shootElapsedTime >= fireRate) shooting = false;
    // The first shot comes from outside and counts. With burstShots 3 and no random extra, Fire()
    // shoots once, update() adds two more, and the check 3 < 3 then ends the burst. With
    // burstShots 0 the check fails at once and the shot stays single.
    if (!doneShooting && shotsFired < randShotsAmt + burstShots) {
        Fire();
        if (!randBurstState) {
            // The guard keeps the upper bound from falling to -1 when randomShots is 0.
            randShotsAmt = randomShots > 0 ? engine().random().rangeInt(0, randomShots - 1) : 0;
            randBurstState = true;
        }
    } else {
        shotsFired = 0;
        doneShooting = true;
        randBurstState = false;
    }
    for (int i = 0; i < kTracers; ++i)
        if (tracerUntil_[i] > 0 && t >= tracerUntil_[i]) {
            tracerUntil_[i] = 0;
            if (Object* o = tracers_[i].get()) o->setActive(false);
        }
}

void NPCAttack::lateUpdate() {
    MeshRenderer* flash = muzzleFlash.get();
    if (!flash) return;
    // The flash lasts a third of the interval, about 0.032 s at fireRate 0.097. A shot fired
    // inside update() still has the previous shot's elapsed time here, so its request stays
    // pending until the next frame has measured it.
    if (shootElapsedTime < fireRate / 3.0f) {
        if (mFlashState) {
            flash->shown = true;
            mFlashState = false;
        }
    } else if (!mFlashState) {
        flash->shown = false;
    }
}

void NPCAttack::Fire() {
    if (bulletsLeft == 0) return;
    if (!shooting) {
        FireOneShot();
        shootStartTime = static_cast<float>(engine().time().time);
        shooting = true;
        doneShooting = false;
    } else if (shootElapsedTime >= fireRate) {
        shooting = false;
    }
}

void NPCAttack::showTracer(Vec3 from, Vec3 to) {
    Object* o = tracers_[nextTracer_].get();
    tracerUntil_[nextTracer_] = o ? engine().time().time + kTracerLife : 0;
    // Slots are used in turn, 0, 1, 2, 0, so the one overwritten is the one used longest ago.
    nextTracer_ = (nextTracer_ + 1) % kTracers;
    if (!o) return;
    o->setPositionAndRotation(from, identityQuat());
    if (LineRenderer* line = o->getComponent<LineRenderer>(); line && line->points.size() == 2) {
        line->points[0] = from;
        line->points[1] = to;
    }
    o->setActive(true);
}

void NPCAttack::FireOneShot() {
    Random& rnd = engine().random();
    AI* ai = AIComponent.get();
    // Without an AI the gun aims one unit straight ahead.
    const Vec3 seen = ai ? ai->lastVisiblePlayerPosition : object().position() + object().forward();
    const float eye = ai ? ai->eyeHeight : 0.4f;
    const float r1 = rnd.range(-inaccuracy, inaccuracy);
    const float r2 = rnd.range(-inaccuracy, inaccuracy);
    const float r3 = rnd.range(-inaccuracy, inaccuracy);
    const Vec3 aim = seen + Vec3(r1, r2 - 0.5f * eye, r3);
    const Vec3 d = aim - object().position();
    // The ray starts an eye height above the point from which d is measured, which shifts the
    // whole line up by that much. With eye 0.4 and no spread, aim lies 0.2 below the last seen
    // point and the ray passes 0.2 above it.
    const Vec3 origin = object().position() + Vec3(0, eye, 0);
    const Vec3 muzzle = laserOut ? laserOut->position() : origin;

    // Where the tracer ends if nothing is hit; normalising makes it exactly range units long.
    Vec3 end = origin + normalizeSafe(d) * range;
    if (PhysicsWorld* world = PhysicsWorld::of(engine())) {
        if (auto hit = world->raycast(origin, d, range, kShotLayers, QueryTriggers::Ignore)) {
            end = hit->point;
            // Loose bodies take the push; the player's own body does not: at the gun's force a
            // hit would throw the player metres across the level.
            const bool playerBody = hit->object && hit->object->layer() == kPlayerLayer;
            if (Body* b = hit->body; b && !b->isKinematic && !playerBody)
                b->addForceAtPosition(d * force / (engine().time().fixedDelta * 100.0f), hit->point);
            // Drawn anew for each hit, between one and two times damage: 10 gives 10 to 20.
            // damageHit reads it from the field, so it must be set first.
            damageAmt = rnd.range(damage, 2.0f * damage);
            if (hit->object) damageHit(*hit->object);
        }
    }
    showTracer(muzzle, end);

    if (AudioSource* src = object().getComponent<AudioSource>(); src && firesnd) {
        src->pitch = rnd.range(fireSndRandPitch, 1.0f);
        // Dividing holds the product of this scale and the source's volume at kShotVolume: at
        // volume 0.5 the scale is 1.8. The floor prevents a division by zero on a muted source.
        src->playOneShot(firesnd, kShotVolume / std::max(src->volume, 0.0001f));
    }
    ++shotsFired;
    ++total_;
    mFlashState = true;
    // The component has to be enabled for update() and lateUpdate() to finish the burst and hide
    // the tracer and flash.
    setEnabled(true);
}

void NPCAttack::damageHit(Object& hit) {
    switch (hit.layer()) {
        case kPlayerLayer:
        case kLeanLayer:
            if (FPSPlayer* p = hit.getComponent<FPSPlayer>()) p->ApplyDamage(damageAmt);
            if (LeanColliderDamage* l = hit.getComponent<LeanColliderDamage>()) l->ApplyDamage(damageAmt);
            break;
        case kEnemyLayer:
            // The collider hit may belong to a limb, so the search goes up through the parents.
            // The zero direction makes a kill push the body away from this shooter instead of
            // casting along the shot.
            if (CharacterDamage* cd = hit.getComponentInParent<CharacterDamage>())
                cd->ApplyDamage(damageAmt, Vec3(0), object().position());
            break;
        case kPropLayer:
        case kBreakableLayer:
            shot_receivers::deliverToProp(hit, damageAmt);
            break;
        default:
            break;
    }
}

}  // namespace sl
