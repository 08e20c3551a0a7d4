// What every pickup shares: it is found by the player's use ray, answers "PickUpItem" with a
// success or a refusal, plays its sounds as free one-shots (so they outlive the pickup), and
// tells the HUD what using it would do.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

#include <string>

namespace sl {

class Pickup : public Component {
public:
    // The line the HUD shows while the use ray rests on the pickup ("Pick up rifle ammo").
    virtual std::string usePrompt() const = 0;

protected:
    // A one-shot at the pickup's place at volume 0.75; an empty clip plays nothing.
    void playAtPickup(const AudioClipRef& clip) const;
    // The player body and the weapons root, from the main camera's kick component.
    Object* playerBody() const;
    Object* weaponsRoot() const;
};

class PlayerWeapons;

namespace pickups {
// The weapon rack on the weapons root (or, when `orChild`, on one of its children).
PlayerWeapons* rackOf(Object* root, bool orChild);
// The first weapon of the rack's order whose weaponNumber is `number`, or null.
Object* weaponNumbered(PlayerWeapons* rack, int number);
// How the HUD names a weapon: its object's name in lower case ("rifle"), or as written when it
// is all capitals ("SMG").
std::string weaponLabel(const Object* weapon);
}  // namespace pickups

}  // namespace sl
