/*
 * Runs both halves of a land mine from one class, with isRadiusCollider choosing the role. The
 * child sphere watches for something walking in, then marks its parent body as triggered and
 * starts the detonation there; a hit through ApplyDamage starts the same routine directly on the
 * body. The routine hides the mine, plays the bang and hands a filled-in pass to the shared blast
 * code. The detonated flag, set before the routine starts, holds these two routes to one
 * explosion, and fixedUpdate removes the object once the sound is over.
 */
#include "game/world/props/MineExplosion.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/player/CameraKick.h"
#include "game/player/WorldRecenter.h"
#include "game/world/props/blast.h"

namespace sl {

namespace {
constexpr float kPitchLow = 0.75f;
constexpr float kRestReach = 2.0f;
constexpr float kBlastReach = 1.5f;  // of the trigger sphere's radius
constexpr float kShiftGuard = 0.3f;  // seconds after a world shift, at time scale 1
constexpr float kKickReach = 4.0f;   // of the trigger sphere's radius

// The rotation that turns direction a onto direction b (both unit length).
Quat turnOnto(Vec3 a, Vec3 b) {
    const float d = glm::dot(a, b);
    if (d > 0.99999f) return identityQuat();
    // For opposite directions the cross product and 1 + d both go to zero, leaving nothing to
    // normalise, so a half turn about an axis perpendicular to a is built instead; z replaces x
    // when a lies near the x axis.
    if (d < -0.99999f) {
        const Vec3 side = std::abs(a.x) < 0.9f ? glm::cross(a, Vec3(1, 0, 0)) : glm::cross(a, Vec3(0, 0, 1));
        return angleAxis(180.0f, glm::normalize(side));
    }
    const Vec3 c = glm::cross(a, b);
    // With 1 + cosine as w and the cross product as the vector part, normalising yields the
    // half-angle quaternion without trigonometry: (0,1,0) onto (1,0,0) gives w 1 and vector
    // (0,0,-1), a 90 degree turn about -z.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

bool setsMinesOff(int layer) {
    return layer == blast::kPlayerLayer || layer == blast::kEnemyLayer || layer == blast::kPropLayer ||
           layer == blast::kLightPropLayer;
}
}  // namespace

void MineExplosion::describe(Describe<MineExplosion>& d) {
    d.SL_FIELD(explosionDamage)
        .SL_FIELD(damageDelay)
        .SL_FIELD(blastForce)
        .SL_FIELD(explosionEffect)
        .SL_FIELD(explosionFX)
        .SL_FIELD(beepFx)
        .SL_FIELD(radius)
        .SL_FIELD(isRadiusCollider)
        .SL_FIELD(blastMask)
        .SL_FIELD(initPosMask)
        .SL_FIELD(myTransform)
        .SL_FIELD(audioPlayed)
        .SL_FIELD(triggered)
        .SL_FIELD(detonated)
        .SL_FIELD(inPosition)
        .SL_FIELD(explodePos)
        .SL_FIELD(WorldRecenterComponent);
    d.op("ApplyDamage", &MineExplosion::ApplyDamage);
    d.contentRule(&MineExplosion::checkContent);
    d.op("Detonate", &MineExplosion::Detonate);
}

void MineExplosion::checkContent(std::vector<std::string>& problems) const {
    if (!isRadiusCollider && !(static_cast<LayerMask>(blastMask) & layerBit(object().layer())))
        problems.push_back("field 'blastMask': leaves out the object's own layer " + std::to_string(object().layer()) +
                           ", so the blast reaches nothing");
}

void MineExplosion::awake() {
    myTransform = &object();
    if (isRadiusCollider) return;
    // The largest axis scale counts, so a sphere of radius 2 scaled (1, 3, 1) gives 6; without a
    // sphere the radius field stays as it was.
    if (SphereCollider* sphere = object().getComponentInChildren<SphereCollider>(true))
        radius = sphere->radius * std::max({sphere->object().lossyScale().x, sphere->object().lossyScale().y,
                                            sphere->object().lossyScale().z});
}

void MineExplosion::start() {
    if (!WorldRecenterComponent)
        if (Object* cam = engine().findWithTag("MainCamera"))
            if (CameraKick* kick = cam->getComponent<CameraKick>())
                if (Object* player = kick->playerObj.get())
                    WorldRecenterComponent = player->getComponent<WorldRecenter>();
    if (isRadiusCollider || rested_) return;
    rested_ = true;
    // Sit on the ground below, turned to its slope, wherever the level put it.
    PhysicsWorld* world = PhysicsWorld::of(engine());
    if (!world || !initPosMask) return;
    Object& self = object();
    const auto ground = world->raycast(self.position(), -self.up(), kRestReach, static_cast<LayerMask>(initPosMask),
                                       QueryTriggers::Ignore);
    if (!ground) return;
    hitInit = *ground;
    // Multiplying the tilt on the left applies it in world space on top of the present rotation,
    // so the mine keeps the heading it was placed with, apart from the lean.
    const Quat tilt = turnOnto(self.up(), glm::normalize(ground->normal));
    self.setPositionAndRotation(ground->point, tilt * self.rotation());
}

void MineExplosion::onTriggerEnter(Collider& other) {
    if (!isRadiusCollider || detonated) return;
    const Time& time = engine().time();
    const float shiftedAt = WorldRecenterComponent ? WorldRecenterComponent->worldRecenterTime : -1e9f;
    // The guard shrinks with the time scale: at 0.5 it ends 0.15 after the shift. With no recenter
    // component, the stand-by time of -1e9 keeps it from blocking anything.
    if (!(float(time.time) > shiftedAt + kShiftGuard * time.timeScale)) return;
    if (!setsMinesOff(other.object().layer())) return;
    Object* parent = object().parent();
    // The mine's own body sits inside its sphere; it is not something walking in.
    if (parent && (&other.object() == parent || other.object().isChildOf(parent))) return;
    MineExplosion* body = parent ? parent->getComponent<MineExplosion>() : nullptr;
    detonated = true;
    if (SphereCollider* sphere = object().getComponent<SphereCollider>()) sphere->setEnabled(false);
    if (!body || body->detonated) return;
    body->triggered = true;
    body->detonated = true;
    body->startRoutine(body->Detonate());
}

void MineExplosion::ApplyDamage(float) {
    if (isRadiusCollider || detonated) return;
    detonated = true;
    if (SphereCollider* sphere = object().getComponentInChildren<SphereCollider>(true)) sphere->setEnabled(false);
    startRoutine(Detonate());
}

Routine MineExplosion::Detonate() {
    // Walked into, the mine beeps and waits before anything shows; shot, it vanishes and bangs at
    // once and only the damage waits.
    if (triggered) {
        if (beepFx)
            if (AudioSource* src = object().getComponent<AudioSource>()) src->playOneShot(beepFx);
        co_await wait(damageDelay);
        explode();
        blast();
    } else {
        explode();
        co_await wait(damageDelay);
        blast();
    }
}

void MineExplosion::explode() {
    Object& self = object();
    // Only the renderers are hidden: the object has to stay for its sound to play, and its box
    // collider for the blast's line of sight.
    blast::hide(self);
    if (AudioSource* src = self.getComponent<AudioSource>()) {
        src->clip = explosionFX;
        src->pitch = blast::randomPitch(engine(), kPitchLow);
        src->play();
    }
    audioPlayed = true;
    exploded_ = true;
    blast::showExplosion(engine(), explosionEffect, self.position(), std::max(radius, 1.0f) * kKickReach);
}

void MineExplosion::blast() {
    Object& self = object();
    blast::Pass p;
    p.self = &self;
    p.own = self.getComponent<BoxCollider>();
    p.origin = self.position();
    // Bodies are sought further out than the push radius: a radius of 4 queries 6, while the push
    // is given 4.
    p.reach = kBlastReach * radius;
    p.pushRadius = radius;
    p.force = blastForce;
    p.mask = static_cast<LayerMask>(blastMask);
    p.damageAt = [this](float) { return explosionDamage; };
    p.minimumOne = false;
    p.switchOffAtEnd = p.own;
    blast::run(engine(), p);
}

void MineExplosion::fixedUpdate() {
    // Without the audioPlayed test a waiting, silent mine would be removed as if its sound had
    // ended.
    if (isRadiusCollider || !audioPlayed) return;
    AudioSource* src = object().getComponent<AudioSource>();
    if (!src || !src->isPlaying()) engine().destroy(&object());
}

}  // namespace sl
