// An explosive prop (a barrel): hit points that, once gone, start a short fuse; then the barrel
// vanishes with a bang and hurts, by distance and line of sight, whatever its blast reaches,
// other barrels included, and pushes every loose body near it.
#pragma once

#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "engine/routine/routine.h"

#include <string>
#include <vector>

namespace sl {

class ExplosiveObject final : public Component {
    SL_COMPONENT(ExplosiveObject)
public:
    float hitPoints = 100.0f;
    float explosionDamage = 200.0f;
    float damageDelay = 0.2f;
    float explosionDamageAmt = 0.0f;
    float blastForce = 15.0f;
    TemplateRef explosionEffect;
    float explosionHeight = 0.4f;
    float shockwaveHeight = 0.45f;
    float radius = 7.0f;
    int blastMask = 0;  // bit per layer
    ObjectRef myTransform;
    bool detonated = false;
    bool audioPlayed = false;
    RaycastHit hit;

    static void describe(Describe<ExplosiveObject>& d);
    void awake() override;
    void fixedUpdate() override;

    // A blast that cannot see its own layer fails every line of sight and so reaches nothing.
    void checkContent(std::vector<std::string>& problems) const;

    void ApplyDamage(float damage);
    Routine Detonate();

    // The blast has gone off (the barrel is hidden and its sound is playing).
    bool exploded() const { return exploded_; }

private:
    bool exploded_ = false;
};

}  // namespace sl
