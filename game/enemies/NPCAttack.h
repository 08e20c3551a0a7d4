// An enemy soldier's gun: on "Fire" it shoots once, or a short burst, at the point where its AI
// last saw the player, with spread, a tracer, a muzzle flash and a shot sound; whatever it hits
// takes damage through that object's own receiver.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

class AI;
class MeshRenderer;

class NPCAttack final : public Component {
    SL_COMPONENT(NPCAttack)
public:
    Ref<AI> AIComponent;
    ObjectRef myTransform;
    float range = 100.0f;
    float inaccuracy = 0.5f;
    float fireRate = 0.097f;
    int burstShots = 0;
    int randomShots = 0;
    float force = 20.0f;
    float damage = 10.0f;
    float damageAmt = 0;
    int bulletsPerClip = 50;
    int bulletsLeft = 50;
    bool doneShooting = true;
    int shotsFired = 0;
    bool randBurstState = false;
    int randShotsAmt = 0;
    bool shooting = false;
    bool mFlashState = false;
    Ref<MeshRenderer> muzzleFlash;
    AudioClipRef firesnd;
    float fireSndRandPitch = 0.86f;
    float shootStartTime = 0;
    float shootElapsedTime = 0;
    TemplateRef laserBullet;
    ObjectRef laserOut;

    static void describe(Describe<NPCAttack>& d);
    void start() override;
    void update() override;
    void lateUpdate() override;

    void Fire();
    void FireOneShot();

    // Shots fired since start, bursts included (for the run summary and tests).
    int shotsTotal() const { return total_; }

private:
    static constexpr int kTracers = 3;  // a tracer lives 0.1 s: enough for the fastest burst
    void showTracer(Vec3 from, Vec3 to);
    void damageHit(Object& hit);
    ObjectRef tracers_[kTracers];
    double tracerUntil_[kTracers] = {};
    int nextTracer_ = 0;
    int total_ = 0;
};

}  // namespace sl
