// Footstep sounds: one per head-bob cycle, chosen by stance, ladder, water or the surface the
// slope ray last stood on; also holds the landing sounds the movement step picks from.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

#include <string>
#include <vector>

namespace sl {

class FPSRigidBodyWalker;

class Footsteps final : public Component {
    SL_COMPONENT(Footsteps)
public:
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    ObjectRef cameraTransform;
    ObjectRef playerObj;
    std::string materialType;  // tag of the ground surface, written by the movement step
    float volumeAmt = 1.0f;
    AudioClipRef footStepClip;

    float dirtStepVol = 1.0f;
    std::vector<AudioClipRef> dirtSteps;
    float woodStepVol = 1.0f;
    std::vector<AudioClipRef> woodSteps;
    float metalStepVol = 1.0f;
    std::vector<AudioClipRef> metalSteps;
    float waterSoundVol = 1.0f;
    std::vector<AudioClipRef> waterSounds;
    float climbSoundVol = 1.0f;
    std::vector<AudioClipRef> climbSounds;
    float stoneStepVol = 1.0f;
    std::vector<AudioClipRef> stoneSteps;
    float proneStepVol = 1.0f;
    std::vector<AudioClipRef> proneSteps;

    AudioClipRef dirtLand, metalLand, woodLand, waterLand, stoneLand;

    static void describe(Describe<Footsteps>& d);
    void start() override;

    // Plays one footstep for the current surface (called once per bob cycle).
    void FootstepSfx();
};

}  // namespace sl
