/*
 * Seeds the store with starting levels, times, coins and guns when its marker key is absent, then
 * asks the engine to keep its object across scenes.
 */
#include "game/mission/GlobalGameObject.h"

#include "engine/core/single_instance.h"
#include "engine/store/store.h"

#include <string>

namespace sl {

Ref<GlobalGameObject> GlobalGameObject::instance;

void GlobalGameObject::awake() { claimSingleInstance(this, instance); }

void GlobalGameObject::start() {
    Store& s = store();
    // The key's presence decides, not its value, so later starts leave earned coins and unlocked
    // levels alone.
    if (!s.has("settingsDone8")) {
        s.setInt("settingsDone8", 2000);
        s.setInt("Level1Locked", 0);
        for (int n = 2; n <= 10; ++n) s.setInt("Level" + std::to_string(n) + "Locked", 1);
        for (int n = 1; n <= 5; ++n) s.setFloat("Level" + std::to_string(n) + "Time", 65.0f);
        for (int n = 6; n <= 10; ++n) s.setFloat("Level" + std::to_string(n) + "Time", 70.0f);
        s.setInt("coins", 50);
        s.setInt("gun1Purchased", 1);
        for (int n = 2; n <= 5; ++n) s.setInt("gun" + std::to_string(n) + "Purchased", 0);
        const int bullets[] = {60, 30, 60, 60, 30};
        // The table is indexed from 0: gun 1 gets 60 and gun 2 gets 30.
        for (int n = 1; n <= 5; ++n) s.setInt("gun" + std::to_string(n) + "bullets", bullets[n - 1]);
        s.flush();
    }
    engine().keepAcrossScenes(&object());
}

void GlobalGameObject::onDestroy() { releaseSingleInstance(this, instance); }

}  // namespace sl
