// A land mine, as two instances of one class: the mine body (box collider, mesh, audio source)
// and its child trigger sphere. Walking into the sphere arms it with a beep and sets it off a
// moment later; any shot sets it off at once. Every body its blast reaches in line of sight
// takes the full damage.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "engine/routine/routine.h"

#include <string>
#include <vector>

namespace sl {

class WorldRecenter;

class MineExplosion final : public Component {
    SL_COMPONENT(MineExplosion)
public:
    float explosionDamage = 200.0f;
    float damageDelay = 0.2f;
    float blastForce = 15.0f;
    TemplateRef explosionEffect;
    AudioClipRef explosionFX;
    AudioClipRef beepFx;
    float radius = 0.0f;
    bool isRadiusCollider = false;
    int blastMask = 0;    // bit per layer
    int initPosMask = 0;  // layers the mine may rest on
    ObjectRef myTransform;
    bool audioPlayed = false;
    bool triggered = false;
    bool detonated = false;
    bool inPosition = false;
    RaycastHit hit;
    RaycastHit hitInit;
    Vec3 explodePos{0};
    Ref<WorldRecenter> WorldRecenterComponent;

    static void describe(Describe<MineExplosion>& d);
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;

    // A blast that cannot see its own layer fails every line of sight and so reaches nothing.
    void checkContent(std::vector<std::string>& problems) const;

    void ApplyDamage(float damage);
    Routine Detonate();

    bool exploded() const { return exploded_; }

private:
    void explode();
    void blast();
    bool exploded_ = false;
    bool rested_ = false;
};

}  // namespace sl
