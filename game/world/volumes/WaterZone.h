// A body of water: its trigger's top face is the surface. The player swims inside it, holds
// breath with the camera under the surface, and then sees and hears the world through water
// (fog, ambient light, sun tint, muzzle-flash tint and an ambience loop) until the camera comes
// up again inside the same volume.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_settings.h"

#include <vector>

namespace sl {

class AudioSource;
class Light;
class FPSRigidBodyWalker;
class PlayerWeapons;
class Footsteps;

class WaterZone final : public Component {
    SL_COMPONENT(WaterZone)
public:
    ObjectRef playerObj, weaponObj;
    bool swimTimeState = false;    // the swim start time has been taken for this stay
    bool holdBreathState = false;  // the underwater look and sound are in force
    Ref<AudioSource> audioSource;  // created at start: the loop player for underwaterSound
    AudioClipRef underwaterSound;
    std::vector<Ref<AudioSource>> aboveWaterAudioSources;  // paused while the camera is under
    bool flipWaterPlane = true;
    ObjectRef waterPlane;
    Vec3 waterPlaneRot{0};  // local rotation of waterPlane in degrees; z becomes 180 or 0
    Ref<Light> SunlightObj;
    Color underwaterSunightColor{0.15f, 0.32f, 0.4f, 1};
    Color origSunightColor{1, 1, 1, 1};
    bool underwaterFogEnabled = false;
    FogMode underwaterFogMode = FogMode::Linear;
    Color underwaterFogColor{0.15f, 0.32f, 0.4f, 1};
    Color underwaterLightColor{0.15f, 0.32f, 0.4f, 1};
    float underwaterFogDensity = 0.15f;
    float underwaterLinearFogStart = 0;
    float underwaterLinearFogEnd = 15;
    // The scene's own settings, taken at start and restored on surfacing.
    bool fogEnabled = false;
    FogMode origFogMode = FogMode::Linear;
    Color origFogColor{0.15f, 0.32f, 0.4f, 1};
    Color origLightColor{0.15f, 0.32f, 0.4f, 1};
    float origFogDensity = 0.15f;
    float origLinearFogStart = 15;
    float origLinearFogEnd = 30;
    ObjectRef myTransform, mainCamTransform;

    static void describe(Describe<WaterZone>& d);
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void contentRules(std::vector<std::string>& problems) const;

    // The per-step water update for a collider inside the volume (players only).
    void EnterWater(Collider& other);

private:
    float surface() const;  // W: the top of the volume's bounds
    // The underwater look and sound (true) or the scene's own (false).
    void switchLook(bool under);
    FPSRigidBodyWalker* walker_ = nullptr;
    Footsteps* footsteps_ = nullptr;
};

}  // namespace sl
