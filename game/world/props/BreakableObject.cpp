/*
 * Subtracts damage from hitPoints and breaks the prop once they reach zero or less. From 150, hits
 * of 60 leave 90, then 30, and the third breaks it.
 */
#include "game/world/props/BreakableObject.h"

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/world/props/blast.h"

namespace sl {

namespace {
constexpr float kPitchLow = 0.95f;
}

void BreakableObject::describe(Describe<BreakableObject>& d) {
    d.SL_FIELD(hitPoints).SL_FIELD(broken).SL_FIELD(myTransform);
    d.op("ApplyDamage", &BreakableObject::ApplyDamage);
}

void BreakableObject::awake() { myTransform = &object(); }

void BreakableObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    // Hits after the break still lower hitPoints but stop here, so the sound and the hiding happen
    // once.
    if (hitPoints > 0 || broken) return;
    Object& self = object();
    if (AudioSource* src = self.getComponent<AudioSource>()) {
        src->pitch = blast::randomPitch(engine(), kPitchLow);
        src->play();
    }
    blast::hide(self);
    if (BoxCollider* box = self.getComponent<BoxCollider>()) box->setEnabled(false);
    broken = true;
}

}  // namespace sl
