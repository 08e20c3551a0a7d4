/*
 * Tracks the player's collider and the camera against the water surface, each on its own. Entering
 * and staying both run EnterWater, which sets the walker's swimming and breath flags and calls
 * switchLook when the camera crosses the surface; holdBreathState remembers the side, so the
 * switch runs once per crossing. start() has to record the scene's lighting first, as surfacing
 * writes those values back. Leaving the trigger clears the walker's water flags.
 */
#include "game/world/volumes/WaterZone.h"

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Footsteps.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/world/volumes/volume_common.h"

#include <limits>

namespace sl {

void WaterZone::describe(Describe<WaterZone>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(weaponObj)
        .SL_FIELD(swimTimeState)
        .SL_FIELD(holdBreathState)
        .SL_FIELD(audioSource)
        .SL_FIELD(underwaterSound)
        .SL_FIELD(aboveWaterAudioSources)
        .SL_FIELD(flipWaterPlane)
        .SL_FIELD(waterPlane)
        .SL_FIELD(waterPlaneRot)
        .SL_FIELD(SunlightObj)
        .SL_FIELD(underwaterSunightColor)
        .SL_FIELD(origSunightColor)
        .SL_FIELD(underwaterFogEnabled)
        .SL_FIELD(underwaterFogMode)
        .SL_FIELD(underwaterFogColor)
        .SL_FIELD(underwaterLightColor)
        .SL_FIELD(underwaterFogDensity)
        .SL_FIELD(underwaterLinearFogStart)
        .SL_FIELD(underwaterLinearFogEnd)
        .SL_FIELD(fogEnabled)
        .SL_FIELD(origFogMode)
        .SL_FIELD(origFogColor)
        .SL_FIELD(origLightColor)
        .SL_FIELD(origFogDensity)
        .SL_FIELD(origLinearFogStart)
        .SL_FIELD(origLinearFogEnd)
        .SL_FIELD(myTransform)
        .SL_FIELD(mainCamTransform);
    d.contentRule(&WaterZone::contentRules);
}

void WaterZone::contentRules(std::vector<std::string>& problems) const { requireTrigger(*this, problems); }

void WaterZone::start() {
    myTransform = &object();
    // Without a CameraKick the references keep the values they had; walker_ and footsteps_ are
    // looked up only if playerObj resolves.
    if (CameraKick* kick = findCameraKick(*this)) {
        mainCamTransform = &kick->object();
        playerObj = kick->playerObj;
        weaponObj = kick->weaponObj;
    }
    if (Object* p = playerObj.get()) {
        walker_ = p->getComponent<FPSRigidBodyWalker>();
        footsteps_ = p->getComponent<Footsteps>();
    }
    AudioSource* src = object().addComponent<AudioSource>();
    src->playOnAwake = false;
    src->clip = underwaterSound;
    src->loop = true;
    src->volume = 0.8f;
    audioSource = src;
    // The snapshot is taken once, so lighting that other code changes later is overwritten with
    // these values on surfacing.
    if (Renderer* r = Renderer::of(engine())) {
        const SceneLighting& l = r->lighting();
        fogEnabled = l.fog;
        origFogColor = l.fogColor;
        origFogDensity = l.fogDensity;
        origFogMode = l.fogMode;
        origLinearFogStart = l.fogStart;
        origLinearFogEnd = l.fogEnd;
        origLightColor = l.ambient;
    }
    if (Light* sun = SunlightObj.get()) origSunightColor = sun->color;
}

// Takes the highest top among the enabled triggers, computed afresh on each call so that a moved
// volume is followed. With none enabled it returns minus infinity, and every height then counts as
// above water.
float WaterZone::surface() const {
    float top = -std::numeric_limits<float>::infinity();
    for (Collider* c : object().getComponents<Collider>())
        if (c->isTrigger && c->enabled()) top = std::max(top, c->bounds().max.y);
    return top;
}

void WaterZone::EnterWater(Collider& other) {
    if (!isPlayerCollider(other)) return;
    FPSRigidBodyWalker* w = other.object().getComponent<FPSRigidBodyWalker>();
    // The collider's own object comes first; the walker found at start serves a tagged collider
    // whose object has none.
    if (!w) w = walker_;
    if (!w) return;
    const float now = gameNow(*this);
    w->inWater = true;
    const float p = other.bounds().max.y;
    const float top = surface();
    // With the surface at 10, a collider top of 10.55 swims (9.95) but is not yet below water
    // (10.05); at 10.4 both hold, and at 10.7 the player only wades.
    if (p - 0.6f <= top) {
        w->swimming = true;
        // Taken once per stay: rising out of swimming depth and sinking back does not restart the
        // time, as only the exit clears the flag.
        if (!swimTimeState) {
            w->swimStartTime = now;
            swimTimeState = true;
        }
        w->belowWater = p - 0.5f <= top;
    } else {
        w->swimming = false;
    }
    Object* cam = mainCamTransform.get();
    if (!cam) return;
    const float c = cam->position().y;
    // The camera must be 0.02 below the surface to count as under: with the surface at 10, 9.97 is
    // under and 9.99 is not.
    if (c + 0.02f <= top && !holdBreathState) {
        w->holdingBreath = true;
        w->diveStartTime = now;
        switchLook(true);
    } else if (c + 0.02f > top && holdBreathState) {
        w->holdingBreath = false;
        switchLook(false);
    }
}

void WaterZone::switchLook(bool under) {
    if (AudioSource* s = audioSource.get()) under ? s->play() : s->pause();
    // Surfacing plays every listed source, including one that was not playing before the dive.
    for (const Ref<AudioSource>& r : aboveWaterAudioSources)
        if (AudioSource* s = r.get()) under ? s->pause() : s->play();
    if (Object* wo = weaponObj.get(); wo && under)
        if (PlayerWeapons* rack = wo->getComponent<PlayerWeapons>()) {
            rack->waterMuzzleFlashColor.r = underwaterFogColor.r;
            rack->waterMuzzleFlashColor.g = underwaterFogColor.g;
            rack->waterMuzzleFlashColor.b = underwaterFogColor.b;
        }
    if (Renderer* r = Renderer::of(engine())) {
        SceneLighting& l = r->lighting();
        l.fog = under ? underwaterFogEnabled : fogEnabled;
        l.fogColor = under ? underwaterFogColor : origFogColor;
        l.fogDensity = under ? underwaterFogDensity : origFogDensity;
        l.fogMode = under ? underwaterFogMode : origFogMode;
        l.fogStart = under ? underwaterLinearFogStart : origLinearFogStart;
        l.fogEnd = under ? underwaterLinearFogEnd : origLinearFogEnd;
        l.ambient = under ? underwaterLightColor : origLightColor;
    }
    if (Light* sun = SunlightObj.get()) sun->color = under ? underwaterSunightColor : origSunightColor;
    if (Object* plane = waterPlane.get(); plane && flipWaterPlane) {
        // Seen from below, the surface mesh would show its back face.
        waterPlaneRot.z = under ? 180.0f : 0.0f;
        // Writes all three angles, so x and y of waterPlaneRot must already hold the tilt the
        // plane should keep.
        plane->setLocalEuler(waterPlaneRot);
    }
    holdBreathState = under;
}

void WaterZone::onTriggerStay(Collider& other) { EnterWater(other); }

void WaterZone::onTriggerEnter(Collider& other) {
    const float top = surface();
    bool splash = false;
    if (isPlayerCollider(other)) {
        EnterWater(other);
        FPSRigidBodyWalker* w = other.object().getComponent<FPSRigidBodyWalker>();
        if (!w) w = walker_;
        // Walking in on the ground makes no splash; jumping or falling in does.
        splash = w && (w->jumping || !w->grounded);
    } else {
        // Items splash only near or above the surface: with it at 10, one at 9.8 does and one at
        // 9.6, already too deep, does not.
        const Object& o = other.object();
        const bool floats = o.compareTag("Usable") || o.compareTag("Metal") || o.compareTag("Wood") ||
                            o.compareTag("Glass") || o.name() == "Chest";
        splash = floats && o.position().y > top - 0.3f;
    }
    // The sound comes from the player's Footsteps even for items, so without that component
    // nothing splashes.
    if (splash && footsteps_ && footsteps_->waterLand)
        playClipAt(footsteps_->waterLand, other.object().position(), 1.0f);
}

void WaterZone::onTriggerExit(Collider& other) {
    if (!isPlayerCollider(other)) return;
    FPSRigidBodyWalker* w = other.object().getComponent<FPSRigidBodyWalker>();
    if (!w) w = walker_;
    swimTimeState = false;
    if (!w) return;
    w->inWater = false;
    w->holdingBreath = false;
    w->belowWater = false;
    w->swimming = false;
    w->canWaterJump = true;
}

}  // namespace sl
