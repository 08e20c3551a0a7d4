/*
 * Passes damage done to this collider on to the player's FPSPlayer. The player is found through a
 * CameraKick at start, and looked up again on a hit if that failed.
 */
#include "game/player/LeanColliderDamage.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"

namespace sl {

void LeanColliderDamage::describe(Describe<LeanColliderDamage>& d) {
    d.op("ApplyDamage", &LeanColliderDamage::ApplyDamage);
}

void LeanColliderDamage::start() { findPlayer(); }

void LeanColliderDamage::findPlayer() {
    // A CameraKick above this object is preferred; the scene-wide search is the fallback.
    CameraKick* kick = object().getComponentInParent<CameraKick>();
    if (!kick) kick = engine().findOfType<CameraKick>();
    if (kick && kick->playerObj) FPSPlayerComponent = kick->playerObj->getComponent<FPSPlayer>();
}

void LeanColliderDamage::ApplyDamage(float damage) {
    if (!FPSPlayerComponent) findPlayer();  // a hit in the frame the collider appeared
    if (FPSPlayerComponent)
        FPSPlayerComponent->ApplyDamage(damage);
    else
        log::once("LeanColliderDamage.noplayer", log::Level::Warn, "LeanColliderDamage: no player to pass the hit to");
}

}  // namespace sl
