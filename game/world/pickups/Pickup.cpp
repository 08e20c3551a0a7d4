/*
 * Shared support for pickups: the one-shot sound, the way to the player and the weapons root, and
 * lookups in the rack. Both objects are reached through the CameraKick on the object tagged
 * MainCamera, so either comes back null when the camera, that component or its reference is
 * absent.
 */
#include "game/world/pickups/Pickup.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/player/CameraKick.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

#include <cctype>

namespace sl {

namespace {
constexpr float kVolume = 0.75f;

CameraKick* mainKick(Engine& e) {
    Object* cam = e.findWithTag("MainCamera");
    return cam ? cam->getComponent<CameraKick>() : nullptr;
}
}  // namespace

void Pickup::playAtPickup(const AudioClipRef& clip) const {
    if (clip) playClipAt(clip, object().position(), kVolume);
}

Object* Pickup::playerBody() const {
    CameraKick* k = mainKick(engine());
    return k ? k->playerObj.get() : nullptr;
}

Object* Pickup::weaponsRoot() const {
    CameraKick* k = mainKick(engine());
    return k ? k->weaponObj.get() : nullptr;
}

namespace pickups {

PlayerWeapons* rackOf(Object* root, bool orChild) {
    if (!root) return nullptr;
    if (PlayerWeapons* r = root->getComponent<PlayerWeapons>()) return r;
    if (!orChild) return nullptr;
    return root->getComponentInChildren<PlayerWeapons>(true);
}

Object* weaponNumbered(PlayerWeapons* rack, int number) {
    if (!rack) return nullptr;
    // The match is on weaponNumber, not on the slot's index; empty slots and objects without a
    // WeaponBehavior are passed over.
    for (const ObjectRef& slot : rack->weaponOrder)
        if (Object* o = slot.get())
            if (WeaponBehavior* w = o->getComponent<WeaponBehavior>(); w && w->weaponNumber == number) return o;
    return nullptr;
}

std::string weaponLabel(const Object* weapon) {
    if (!weapon) return "weapon";
    std::string n = weapon->name();
    bool allCaps = true;
    // All capitals means no lower-case letter, so digits do not count against it: "MP5" stays,
    // "Shotgun" becomes "shotgun". The casts matter because the cctype functions are undefined for
    // negative char values.
    for (char c : n) allCaps = allCaps && !std::islower(static_cast<unsigned char>(c));
    if (!allCaps)
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

}  // namespace pickups
}  // namespace sl
