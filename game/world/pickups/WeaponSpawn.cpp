/*
 * Keeps one copy of a template in place and counts down to the next. While gunInstance is set,
 * timeLeft is held at spawnTime, so the countdown starts from the full time once the reference is
 * empty.
 */
#include "game/world/pickups/WeaponSpawn.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace sl {

void WeaponSpawn::describe(Describe<WeaponSpawn>& d) {
    d.SL_FIELD(gunPrefab).SL_FIELD(spawnTime).SL_FIELD(gunInstance).SL_FIELD(timeLeft);
    d.contentRule(&WeaponSpawn::checkContent);
}

void WeaponSpawn::checkContent(std::vector<std::string>& problems) const {
    if (!gunPrefab) problems.push_back("field 'gunPrefab': no pickup template to place");
}

// Starting at zero, not at spawnTime, lets the first update place a copy without a wait.
void WeaponSpawn::start() { timeLeft = 0; }

void WeaponSpawn::update() {
    if (timeLeft > spawnTime) {
        timeLeft = spawnTime;
    } else if (gunInstance) {
        timeLeft = spawnTime;
    } else if (timeLeft <= 0) {
        timeLeft = 0;
        if (gunPrefab) gunInstance = spawn(gunPrefab, object().position(), object().rotation());
        timeLeft = spawnTime;
    }
    if (!gunInstance) timeLeft -= engine().time().frameDelta;
}

}  // namespace sl
