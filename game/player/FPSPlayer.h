// The player's state: hit points, healing and regeneration, hunger and thirst, the damage flash,
// pain sounds and view kick, death (which loses the mission), the aim state, the use ray, and
// the pause, slow-motion, restart and exit commands.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/content/pool.h"
#include "engine/content/template_ref.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>
#include <vector>

namespace sl {

class InputControl;
class FPSRigidBodyWalker;
class WorldRecenter;
class SmoothMouseLook;
class Ironsights;
class PlayerWeapons;
class WeaponBehavior;
class WeaponEffects;
struct FlashTexture;

class FPSPlayer final : public Component {
    SL_COMPONENT(FPSPlayer)
public:
    // --- components found at start ---
    Ref<Ironsights> IronsightsComponent;
    Ref<InputControl> InputComponent;
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<PlayerWeapons> PlayerWeaponsComponent;
    Ref<WorldRecenter> WorldRecenterComponent;
    Ref<WeaponBehavior> WeaponBehaviorComponent;  // kept current by the weapon switch
    Ref<SmoothMouseLook> MouseLookComponent;
    Ref<WeaponEffects> WeaponEffectsComponent;

    // --- scene objects and HUD templates ---
    std::vector<ObjectRef> children;
    ObjectRef weaponObj;
    TemplateRef painFadeObj;
    TemplateRef healthGuiObj;
    ObjectRef healthGuiObjInstance;
    TemplateRef hungerGuiObj;
    ObjectRef hungerGuiObjInstance;
    TemplateRef thirstGuiObj;
    ObjectRef thirstGuiObjInstance;
    TemplateRef helpGuiObj;
    ObjectRef helpGuiObjInstance;
    TemplateRef CrosshairGuiObj;
    ObjectRef CrosshairGuiObjInstance;
    ObjectRef mainCamTransform;

    // --- health ---
    bool invulnerable = false;
    float hitPoints = 100.0f;
    float maximumHitPoints = 200.0f;
    bool regenerateHealth = false;
    float maxRegenHealth = 100.0f;
    float healthRegenDelay = 7.0f;
    float healthRegenRate = 25.0f;
    float timeLastDamaged = 0;

    // --- hunger and thirst ---
    bool usePlayerHunger = false;
    float maxHungerPoints = 100.0f;
    float hungerInterval = 7.0f;
    float hungerPoints = 0;
    float lastHungerTime = 0, lastStarveTime = 0;
    float starveInterval = 3.0f;
    float starveAmt = -5.0f;
    bool usePlayerThirst = false;
    float maxThirstPoints = 100.0f;
    float thirstInterval = 7.0f;
    float thirstPoints = 0;
    float lastThirstTime = 0, lastThirstDamTime = 0;
    float thirstDamInterval = 3.0f;
    float thirstDamAmt = -5.0f;

    // --- effects, time and aim ---
    bool allowBulletTime = true;
    bool showHelpText = true;
    float gotHitTimer = -1.0f;
    Color PainColor{0.221f, 0.0f, 0.0f, 0.44f};
    std::shared_ptr<FlashTexture> painTexture;
    Color painFadeColor{0.221f, 0.0f, 0.0f, 0.44f};
    float painScreenKickAmt = 0.016f;
    float bulletTimeSpeed = 0.35f;
    float pausedTime = 0;
    bool bulletTimeActive = false;
    bool zoomed = false;
    float zoomStart = -2.0f, zoomEnd = 0;
    bool zoomStartState = false, zoomEndState = false;
    float zoomDelay = 0.4f;
    bool crosshairEnabled = true;
    int rayMask = 0;  // bit per layer: what the use ray can hit
    bool pickUpBtnState = true;
    // The usable object the use ray rests on this step (the HUD's use prompt reads it).
    ObjectRef useTarget;
    bool restarting = false;

    // --- sounds ---
    AudioClipRef painLittle, painBig, painDrown;
    AudioClipRef gasp, catchBreath;
    AudioClipRef die, dieDrown;
    AudioClipRef jumpfx;
    AudioClipRef enterBulletTimeFx, exitBulletTimeFx;

    static void describe(Describe<FPSPlayer>& d);
    void start() override;
    void update() override;
    void fixedUpdate() override;

    void ApplyDamage(float damage);
    void HealPlayer(float healAmt);
    void UpdateHunger(float hungerAmt);
    void UpdateThirst(float thirstAmt);
    void Die();

    // How many times the mission was told it is lost (death happens once).
    int deathCount() const { return deaths_; }

private:
    // Hits come several a second in a fight; their flashes are reused, not spawned each time.
    Pool painFades_;
    void painFlash(Color color);
    void writeHealthText();
    void writeHungerText();
    void writeThirstText();
    void viewKick(float damage);
    void aimStep();
    void useRay();
    Object* spawnHud(const TemplateRef& t, Vec3 position);
    float now() const;

    int deaths_ = 0;
};

}  // namespace sl
