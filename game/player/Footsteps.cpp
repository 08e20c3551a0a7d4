#include "game/player/Footsteps.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace sl {

void Footsteps::describe(Describe<Footsteps>& d) {
    d.field("FPSWalkerComponent", &Footsteps::FPSWalkerComponent)
        .field("cameraTransform", &Footsteps::cameraTransform)
        .field("materialType", &Footsteps::materialType)
        .field("dirtStepVol", &Footsteps::dirtStepVol)
        .field("dirtSteps", &Footsteps::dirtSteps)
        .field("woodStepVol", &Footsteps::woodStepVol)
        .field("woodSteps", &Footsteps::woodSteps)
        .field("metalStepVol", &Footsteps::metalStepVol)
        .field("metalSteps", &Footsteps::metalSteps)
        .field("waterSoundVol", &Footsteps::waterSoundVol)
        .field("waterSounds", &Footsteps::waterSounds)
        .field("climbSoundVol", &Footsteps::climbSoundVol)
        .field("climbSounds", &Footsteps::climbSounds)
        .field("stoneStepVol", &Footsteps::stoneStepVol)
        .field("stoneSteps", &Footsteps::stoneSteps)
        .field("proneStepVol", &Footsteps::proneStepVol)
        .field("proneSteps", &Footsteps::proneSteps)
        .field("dirtLand", &Footsteps::dirtLand)
        .field("metalLand", &Footsteps::metalLand)
        .field("woodLand", &Footsteps::woodLand)
        .field("waterLand", &Footsteps::waterLand)
        .field("stoneLand", &Footsteps::stoneLand);
    d.op("FootstepSfx", &Footsteps::FootstepSfx);
}

void Footsteps::start() {
    playerObj = &object();
    if (!FPSWalkerComponent) FPSWalkerComponent = object().getComponent<FPSRigidBodyWalker>();
    if (!cameraTransform && FPSWalkerComponent) cameraTransform = FPSWalkerComponent->mainCamTransform;
}

void Footsteps::FootstepSfx() {
    FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    if (!w) return;
    const std::vector<AudioClipRef>* list = nullptr;
    float vol = 1.0f;
    if (w->prone || w->climbing || w->inWater) {
        if (w->prone)
            list = &proneSteps, vol = proneStepVol;
        else if (w->climbing)
            list = &climbSounds, vol = climbSoundVol;
        else
            list = &waterSounds, vol = waterSoundVol;
        if (list->empty()) return;
    } else {
        const float now = static_cast<float>(engine().time().time);
        if (!w->grounded || now < w->landStartTime + 0.3f) return;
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
