/*
 * Blows up a prop some time after its hit points run out. ApplyDamage starts the Detonate routine,
 * which waits, hides the object, plays sound and effect and runs the blast; fixedUpdate then
 * destroys the object when its sound has ended. The audioPlayed flag links those two steps, and
 * detonated keeps further damage from lighting the fuse again.
 */
#include "game/world/props/ExplosiveObject.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/world/props/blast.h"

namespace sl {

namespace {
constexpr float kPitchLow = 0.75f;
// How far from the blast the player's view still feels it, in blast radii.
constexpr float kKickReach = 2.0f;
}  // namespace

void ExplosiveObject::describe(Describe<ExplosiveObject>& d) {
    d.SL_FIELD(hitPoints)
        .SL_FIELD(explosionDamage)
        .SL_FIELD(damageDelay)
        .SL_FIELD(explosionDamageAmt)
        .SL_FIELD(blastForce)
        .SL_FIELD(explosionEffect)
        .SL_FIELD(explosionHeight)
        .SL_FIELD(shockwaveHeight)
        .SL_FIELD(radius)
        .SL_FIELD(blastMask)
        .SL_FIELD(myTransform)
        .SL_FIELD(detonated)
        .SL_FIELD(audioPlayed);
    d.op("ApplyDamage", &ExplosiveObject::ApplyDamage);
    d.contentRule(&ExplosiveObject::checkContent);
    d.op("Detonate", &ExplosiveObject::Detonate);
}

void ExplosiveObject::checkContent(std::vector<std::string>& problems) const {
    if (true && !(static_cast<LayerMask>(blastMask) & layerBit(object().layer())))
        problems.push_back("field 'blastMask': leaves out the object's own layer " + std::to_string(object().layer()) +
                           ", so the blast reaches nothing");
}

void ExplosiveObject::awake() { myTransform = &object(); }

void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    // The flag is set before the fuse starts, so a barrel caught by any number of blasts in
    // the same step (its neighbour's among them) lights once.
    if (hitPoints <= 0 && !detonated) {
        detonated = true;
        startRoutine(Detonate());
    }
}

Routine ExplosiveObject::Detonate() {
    // Until the delay is over the object stays visible and keeps taking damage, which only lowers
    // hitPoints further.
    co_await wait(damageDelay);
    Object& self = object();
    blast::hide(self);
    if (AudioSource* src = self.getComponent<AudioSource>()) {
        src->pitch = blast::randomPitch(engine(), kPitchLow);
        src->play();
    }
    // Set only after the sound has started: fixedUpdate takes a silent source as the end of the
    // explosion and would otherwise destroy the object during the fuse.
    audioPlayed = true;
    exploded_ = true;
    const Vec3 at = self.position();
    blast::showExplosion(engine(), explosionEffect, at + Vec3(0, explosionHeight, 0), radius * kKickReach);

    blast::Pass p;
    p.self = &self;
    p.own = self.getComponent<Collider>();
    p.origin = at;
    p.reach = radius;
    p.pushRadius = radius;
    p.force = blastForce;
    p.mask = static_cast<LayerMask>(blastMask);
    // Damage falls off in a straight line from the centre: with explosionDamage 200 and radius 10,
    // distance 0 gives 200, 5 gives 100, and 10 or more gives 0. The field keeps the last value
    // worked out.
    p.damageAt = [this](float d) {
        explosionDamageAmt = explosionDamage * std::clamp(1.0f - d / radius, 0.0f, 1.0f);
        return explosionDamageAmt;
    };
    p.switchOffAtEnd = p.own;
    blast::run(engine(), p);
}

void ExplosiveObject::fixedUpdate() {
    if (!audioPlayed) return;
    AudioSource* src = object().getComponent<AudioSource>();
    // The source sits on this object, so destroying it earlier would take the source away in
    // mid-sound. An object without a source goes at the first fixed step after the blast.
    if (!src || !src->isPlaying()) engine().destroy(&object());
}

}  // namespace sl
