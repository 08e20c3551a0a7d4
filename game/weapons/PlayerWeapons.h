// The player's weapon rack on the weapons root: the ordered slots, the current one, the
// lower-swap-raise switch, throwing a weapon away (by request or at death), the count of carried
// weapons that pickups respect, and pausing the rack's sound with the game.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

#include <vector>

namespace sl {

class InputControl;
class FPSRigidBodyWalker;
class FPSPlayer;
class WeaponBehavior;
class Ironsights;
class CameraKick;
class AudioSource;
class ClipState;

class PlayerWeapons final : public Component {
    SL_COMPONENT(PlayerWeapons)
public:
    Ref<InputControl> InputComponent;
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
    Ref<Ironsights> IronsightsComponent;
    Ref<CameraKick> CameraKickComponent;
    int firstWeapon = 0;
    int backupWeapon = 1;
    int maxWeapons = 8;
    int totalWeapons = 0;
    int currentWeapon = 0;
    std::vector<ObjectRef> weaponOrder;
    ObjectRef playerObj;
    TemplateRef ammoGuiObj;
    ObjectRef ammoGuiObjInstance;
    ObjectRef myTransform;
    ObjectRef mainCamTransform;
    Color waterMuzzleFlashColor{0, 0, 0, 0};
    float switchTime = 0;
    float sprintSwitchTime = 0;
    bool switching = false;
    bool sprintSwitching = false;
    bool dropWeapon = false;
    bool deadDropped = false;
    AudioClipRef changesnd;
    bool audioPaused = false;
    std::vector<Ref<AudioSource>> aSources;
    // Declared for scene data; the rack itself does not read them.
    ObjectRef weaponObj;
    ObjectRef cameraObj;
    bool proneMove = false;

    static void describe(Describe<PlayerWeapons>& d);
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    Routine SelectWeapon(int index);
    void UpdateTotalWeapons();
    void DropWeapon(int weapon);

    // The weapon component of slot `i`, null for a slot that is out of range or carries none.
    WeaponBehavior* weaponAt(int i) const;
    // The rack needs its slots.
    void contentRules(std::vector<std::string>& problems) const;
    int lastSlot() const { return int(weaponOrder.size()) - 1; }

private:
    bool owned(int i) const;
    float levelTime() const;
    int nextSlot(int from, bool skipBackup) const;
    int previousSlot(int from) const;
    static ClipState* lowerClip(Object& slot, bool pistol);
    Ref<WeaponBehavior> backup_;
    float levelLoadTime_ = 0;
};

}  // namespace sl
