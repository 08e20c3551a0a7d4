// Stand-ins for the player-rig components that other modules own, with the class names and
// fields the touch bridge reaches by name. They are not registered, so they never clash with the
// real classes.
#pragma once

#include "engine/core/component.h"

#include <vector>

namespace sl::mission_test {

class FakeWeaponBehavior final : public Component {
public:
    static constexpr const char* kClassName = "WeaponBehavior";
    int ammo = 0;
    float zoomFOV = 55;
    bool haveWeapon = true;
    static void describe(Describe<FakeWeaponBehavior>& d) { d.SL_FIELD(ammo).SL_FIELD(zoomFOV).SL_FIELD(haveWeapon); }
};

class FakeIronsights final : public Component {
public:
    static constexpr const char* kClassName = "Ironsights";
    float zoomSensitivity = 1;
    static void describe(Describe<FakeIronsights>& d) { d.SL_FIELD(zoomSensitivity); }
};

class FakePlayerWeapons final : public Component {
public:
    static constexpr const char* kClassName = "PlayerWeapons";
    std::vector<ObjectRef> weaponOrder;
    static void describe(Describe<FakePlayerWeapons>& d) { d.SL_FIELD(weaponOrder); }
};

}  // namespace sl::mission_test
