/*
 * Turns gravity on for a weightless body when it is damaged or touched. Both events end in fall,
 * and the amount of damage plays no part.
 */
#include "game/world/props/AppleFall.h"

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "game/world/props/blast.h"

namespace sl {

namespace {
constexpr float kPitchLow = 0.75f;
}

void AppleFall::describe(Describe<AppleFall>& d) {
    d.SL_FIELD(myTransform);
    d.op("ApplyDamage", &AppleFall::ApplyDamage);
}

void AppleFall::awake() { myTransform = &object(); }

void AppleFall::ApplyDamage(float) { fall(); }

void AppleFall::onContactEnter(const Contact&) { fall(); }

void AppleFall::fall() {
    Body* body = object().getComponent<Body>();
    // The gravity flag doubles as the mark for having fallen, so later hits do not replay the
    // sound.
    if (!body || body->useGravity) return;
    if (AudioSource* src = object().getComponent<AudioSource>()) {
        src->pitch = blast::randomPitch(engine(), kPitchLow);
        src->play();
    }
    body->setUseGravity(true);
    body->wakeUp();
}

}  // namespace sl
