/*
 * Picks a random clip for the player's stance or ground and plays it at the camera, or at this
 * object when no camera is set. The walker supplies the stance flags and landing time, and
 * materialType names the surface. The last clip and volume stay in the component between calls, so
 * a later step can reuse them.
 */
#include "game/player/Footsteps.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace sl {

void Footsteps::describe(Describe<Footsteps>& d) {
    d.SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(cameraTransform)
        .SL_FIELD(materialType)
        .SL_FIELD(dirtStepVol)
        .SL_FIELD(dirtSteps)
        .SL_FIELD(woodStepVol)
        .SL_FIELD(woodSteps)
        .SL_FIELD(metalStepVol)
        .SL_FIELD(metalSteps)
        .SL_FIELD(waterSoundVol)
        .SL_FIELD(waterSounds)
        .SL_FIELD(climbSoundVol)
        .SL_FIELD(climbSounds)
        .SL_FIELD(stoneStepVol)
        .SL_FIELD(stoneSteps)
        .SL_FIELD(proneStepVol)
        .SL_FIELD(proneSteps)
        .SL_FIELD(dirtLand)
        .SL_FIELD(metalLand)
        .SL_FIELD(woodLand)
        .SL_FIELD(waterLand)
        .SL_FIELD(stoneLand);
    d.op("FootstepSfx", &Footsteps::FootstepSfx);
}

void Footsteps::start() {
    playerObj = &object();
    // The walker has to be found first, because the camera reference is taken from it.
    if (!FPSWalkerComponent) FPSWalkerComponent = object().getComponent<FPSRigidBodyWalker>();
    if (!cameraTransform && FPSWalkerComponent) cameraTransform = FPSWalkerComponent->mainCamTransform;
}

void Footsteps::FootstepSfx() {
    FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    if (!w) return;
    const std::vector<AudioClipRef>* list = nullptr;
    float vol = 1.0f;
    // Prone wins over climbing and climbing over water. These steps skip the grounded and landing
    // checks below.
    if (w->prone || w->climbing || w->inWater) {
        if (w->prone)
            list = &proneSteps, vol = proneStepVol;
        else if (w->climbing)
            list = &climbSounds, vol = climbSoundVol;
        else
            list = &waterSounds, vol = waterSoundVol;
        // Leaves before the fallback to the last clip, which is meant for ground surfaces.
        if (list->empty()) return;
    } else {
        const float now = static_cast<float>(engine().time().time);
        // After a landing at 10.0 seconds, ground steps stay silent until 10.3.
        if (!w->grounded || now < w->landStartTime + 0.3f) return;
        // An empty or unknown surface name ends up as dirt.
        if (materialType == "Wood")
            list = &woodSteps, vol = woodStepVol;
        else if (materialType == "Metal")
            list = &metalSteps, vol = metalStepVol;
        else if (materialType == "Stone")
            list = &stoneSteps, vol = stoneStepVol;
        else
            list = &dirtSteps, vol = dirtStepVol;
    }
    // An empty surface list keeps whatever step sound played last.
    if (!list->empty()) {
        footStepClip = (*list)[engine().random().index(list->size())];
        volumeAmt = vol;
    }
    if (!footStepClip) return;
    const Vec3 at = cameraTransform ? cameraTransform->position() : object().position();
    playClipAt(footStepClip, at, volumeAmt);
}

}  // namespace sl
