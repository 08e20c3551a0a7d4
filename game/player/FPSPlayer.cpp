/*
 * Keeps the player's health, hunger and thirst, and turns input into pausing, slow motion, aiming
 * and using things. start caches the neighbouring components and spawns the HUD; update runs the
 * per-frame timers, and fixedUpdate handles the held buttons through aimStep and useRay. Hits
 * enter through ApplyDamage, while starvation and thirst go through HealPlayer; both paths can end
 * in Die, which starts the mission's losing routine. Below 1 hit point counts as dead, and the
 * damage, healing, hunger and thirst calls then do nothing. Pause and slow motion share the
 * engine's timeScale.
 */
#include "game/player/FPSPlayer.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponEffects.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HealthText.h"
#include "game/player/HungerText.h"
#include "game/player/InputControl.h"
#include "game/player/PainFade.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/ThirstText.h"
#include "game/player/WorldRecenter.h"

#include <cmath>

namespace sl {

namespace {

// HUD readouts show whole numbers; halves go to the even neighbour.
float roundHalfEven(float v) { return std::nearbyint(v); }

// Shifts small kick angles out to +-50, so even a light hit visibly jolts the view.
int widenKick(int v) {
    // 0 stays 0; 7 becomes 50, -7 becomes -50, and 72 passes unchanged.
    if (v >= 1 && v <= 49) return 50;
    if (v >= -50 && v <= -1) return -50;
    return v;
}

}  // namespace

void FPSPlayer::describe(Describe<FPSPlayer>& d) {
    d.SL_FIELD(children)
        .SL_FIELD(weaponObj)
        .SL_FIELD(painFadeObj)
        .SL_FIELD(healthGuiObj)
        .SL_FIELD(hungerGuiObj)
        .SL_FIELD(thirstGuiObj)
        .SL_FIELD(helpGuiObj)
        .SL_FIELD(CrosshairGuiObj)
        .SL_FIELD(mainCamTransform)
        .SL_FIELD(invulnerable)
        .SL_FIELD(hitPoints)
        .SL_FIELD(maximumHitPoints)
        .SL_FIELD(regenerateHealth)
        .SL_FIELD(maxRegenHealth)
        .SL_FIELD(healthRegenDelay)
        .SL_FIELD(healthRegenRate)
        .SL_FIELD(usePlayerHunger)
        .SL_FIELD(maxHungerPoints)
        .SL_FIELD(hungerInterval)
        .SL_FIELD(hungerPoints)
        .SL_FIELD(starveInterval)
        .SL_FIELD(starveAmt)
        .SL_FIELD(usePlayerThirst)
        .SL_FIELD(maxThirstPoints)
        .SL_FIELD(thirstInterval)
        .SL_FIELD(thirstPoints)
        .SL_FIELD(thirstDamInterval)
        .SL_FIELD(thirstDamAmt)
        .SL_FIELD(allowBulletTime)
        .SL_FIELD(showHelpText)
        .SL_FIELD(PainColor)
        .SL_FIELD(painScreenKickAmt)
        .SL_FIELD(bulletTimeSpeed)
        .SL_FIELD(zoomed)
        .SL_FIELD(crosshairEnabled)
        .SL_FIELD(rayMask)
        .SL_FIELD(restarting)
        .SL_FIELD(painLittle)
        .SL_FIELD(painBig)
        .SL_FIELD(painDrown)
        .SL_FIELD(gasp)
        .SL_FIELD(catchBreath)
        .SL_FIELD(die)
        .SL_FIELD(dieDrown)
        .SL_FIELD(jumpfx)
        .SL_FIELD(enterBulletTimeFx)
        .SL_FIELD(exitBulletTimeFx);
    // Binds the names through which these methods can be called by message; the send("Die") calls
    // below depend on the last one.
    d.op("ApplyDamage", &FPSPlayer::ApplyDamage)
        .op("HealPlayer", &FPSPlayer::HealPlayer)
        .op("UpdateHunger", &FPSPlayer::UpdateHunger)
        .op("UpdateThirst", &FPSPlayer::UpdateThirst)
        .op("Die", &FPSPlayer::Die);
}

float FPSPlayer::now() const { return static_cast<float>(engine().time().time); }

Object* FPSPlayer::spawnHud(const TemplateRef& t, Vec3 position) {
    if (!t) return nullptr;
    return spawn(t, position, object().rotation());
}

// ------------------------------------------------------------------ start

void FPSPlayer::start() {
    Object& o = object();
    Engine& e = engine();
    InputComponent = o.getComponent<InputControl>();
    FPSWalkerComponent = o.getComponent<FPSRigidBodyWalker>();
    // The main camera is the first child of the rig the body follows, unless the scene names it.
    if (!mainCamTransform && FPSWalkerComponent && FPSWalkerComponent->CameraObj)
        mainCamTransform = FPSWalkerComponent->CameraObj->child(0);
    IronsightsComponent = o.getComponent<Ironsights>();
    if (weaponObj) {
        PlayerWeaponsComponent = weaponObj->getComponent<PlayerWeapons>();
        WeaponEffectsComponent = weaponObj->getComponent<WeaponEffects>();
    }
    WorldRecenterComponent = o.getComponent<WorldRecenter>();
    // The look component sits on the camera's parent, so this lookup has to follow the fallback
    // that finds the camera.
    if (mainCamTransform && mainCamTransform->parent())
        MouseLookComponent = mainCamTransform->parent()->getComponent<SmoothMouseLook>();

    // timeScale belongs to the engine, so a pause or slow motion left over would otherwise carry
    // on into this start.
    e.time().timeScale = 1.0f;
    if (PhysicsWorld* w = PhysicsWorld::of(e)) {
        // Bodies of the player, its ragdoll parts and its tools never push each other.
        const int pairs[][2] = {{11, 12}, {12, 12}, {11, 9}, {9, 13}, {8, 2},
                                {8, 13},  {8, 12},  {8, 11}, {8, 10}, {8, 9}};
        for (auto& p : pairs) w->ignoreLayerCollision(p[0], p[1]);
    }
    painTexture = std::make_shared<FlashTexture>();

    healthGuiObjInstance = spawnHud(healthGuiObj, Vec3(0));
    if (showHelpText) helpGuiObjInstance = spawnHud(helpGuiObj, Vec3(0));
    CrosshairGuiObjInstance = spawnHud(CrosshairGuiObj, Vec3(0.5f, 0.5f, 0));
    if (painFadeObj) {
        painFades_ = Pool(painFadeObj, 4);
        painFades_.prewarm(4);
    }

    if (healthGuiObjInstance)
        for (HealthText* t : healthGuiObjInstance->getComponentsInChildren<HealthText>(true)) t->healthGui = hitPoints;
    if (usePlayerHunger) {
        hungerGuiObjInstance = spawnHud(hungerGuiObj, Vec3(0));
        if (hungerGuiObjInstance)
            for (HungerText* t : hungerGuiObjInstance->getComponentsInChildren<HungerText>(true))
                t->hungerGui = hungerPoints;
    }
    if (usePlayerThirst) {
        thirstGuiObjInstance = spawnHud(thirstGuiObj, Vec3(0));
        if (thirstGuiObjInstance)
            for (ThirstText* t : thirstGuiObjInstance->getComponentsInChildren<ThirstText>(true))
                t->thirstGui = thirstPoints;
    }
}

// ------------------------------------------------------------------ texts

void FPSPlayer::writeHealthText() {
    // hitPoints keeps its fractions, which regeneration adds frame by frame; just the readout is
    // rounded, so 62.5 shows 62 and 63.5 shows 64.
    if (!healthGuiObjInstance) return;
    // Every hit lands here: the readouts are found without building a list.
    healthGuiObjInstance->forEachInSubtree<HealthText>(
        [this](HealthText& t) { t.healthGui = roundHalfEven(hitPoints); });
}

void FPSPlayer::writeHungerText() {
    if (!hungerGuiObjInstance) return;
    for (HungerText* t : hungerGuiObjInstance->getComponentsInChildren<HungerText>(true))
        t->hungerGui = roundHalfEven(hungerPoints);
}

void FPSPlayer::writeThirstText() {
    if (!thirstGuiObjInstance) return;
    for (ThirstText* t : thirstGuiObjInstance->getComponentsInChildren<ThirstText>(true))
        t->thirstGui = roundHalfEven(thirstPoints);
}

// ------------------------------------------------------------------ harm and healing

void FPSPlayer::painFlash(Color color) {
    if (!painFadeObj) return;
    // painFadeObj can be exchanged while playing; a pool built from another template is replaced
    // here.
    if (painFades_.templateRef().path != painFadeObj.path) painFades_ = Pool(painFadeObj, 4);
    Object* flash = painFades_.spawn(Vec3(0), object().rotation());
    if (!flash) return;
    if (PainFade* f = flash->getComponent<PainFade>()) {
        f->keepWhenDone = true;
        f->FadeIn(color, painTexture, 0.75f);
    }
}

// Turns the camera a small part of the way towards a random pitch and yaw, keeping its roll;
// CameraKick eases it back later. With painScreenKickAmt 10, 9 damage gives a step of 0.09, or
// 0.03 when zoomed, and 40 damage is held at the 0.15 limit.
void FPSPlayer::viewKick(float damage) {
    if (!mainCamTransform) return;
    Random& rng = engine().random();
    const int a = widenKick(rng.rangeInt(-99, 100));
    const int b = widenKick(rng.rangeInt(-99, 100));
    Object& cam = *mainCamTransform;
    const Quat current = cam.localRotation();
    const Vec3 e = toEuler(current);
    const Quat target = fromEuler(e.x - static_cast<float>(a), e.y - static_cast<float>(b), e.z);
    float t = damage / (painScreenKickAmt * 10.0f);
    if (zoomed) t /= 3.0f;
    cam.setLocalRotation(slerp(current, target, clamp(t, 0.0f, 0.15f)));
}

// Takes health and gives the feedback for a hit. An invulnerable player loses no health but still
// gets flash, sound and kick, and the wait for regeneration restarts too. The check on entry keeps
// a dead player from dying again: 20 points less 19.5 leaves 0.5, Die is sent, and a further hit
// returns at once.
void FPSPlayer::ApplyDamage(float damage) {
    if (hitPoints < 1) return;
    const float t = now();
    timeLastDamaged = t;
    if (!invulnerable) hitPoints -= damage;
    writeHealthText();

    painFadeColor = PainColor;
    // Opacity grows with damage: 2.5 gives 0.5, and 5 already gives 1.
    painFadeColor.a = damage / 5.0f;
    painFlash(painFadeColor);

    // Quick hits share one cry: the next can sound after 0.5 to 0.75 seconds.
    if (t > gotHitTimer) {
        const Vec3 at = mainCamTransform ? mainCamTransform->position() : object().position();
        const bool underWater = FPSWalkerComponent && FPSWalkerComponent->holdingBreath;
        if (underWater) {
            if (painDrown) playClipAt(painDrown, at, 1.0f);
        } else if (painBig && painLittle) {
            // hitPoints is already reduced here: 60 less 25 leaves 35, so a medium hit gets the
            // big sound.
            playClipAt((damage > 30 || hitPoints < 40) ? painBig : painLittle, at, 1.0f);
        }
        gotHitTimer = t + engine().random().range(0.5f, 0.75f);
    }

    viewKick(damage);
    if (hitPoints < 1) object().send("Die");
}

// Healing cannot revive the dead. A negative amount takes health, which is why update tests for
// death after its starvation and thirst calls.
void FPSPlayer::HealPlayer(float healAmt) {
    if (hitPoints < 1) return;
    hitPoints = std::min(hitPoints + healAmt, maximumHitPoints);
    writeHealthText();
}

// Hunger rises towards maxHungerPoints, and a negative amount lowers it. The min lands exactly on
// the maximum, which the equality test in update needs. A call from elsewhere also restarts
// hungerInterval and so delays the next point.
void FPSPlayer::UpdateHunger(float hungerAmt) {
    if (hitPoints < 1) return;
    hungerPoints = std::min(hungerPoints + hungerAmt, maxHungerPoints);
    writeHungerText();
    lastHungerTime = now();
}

void FPSPlayer::UpdateThirst(float thirstAmt) {
    if (hitPoints < 1) return;
    thirstPoints = std::min(thirstPoints + thirstAmt, maxThirstPoints);
    writeThirstText();
    lastThirstTime = now();
}

void FPSPlayer::Die() {
    bulletTimeActive = false;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const Vec3 at = mainCamTransform ? mainCamTransform->position() : object().position();
    // drowning decides here, not holdingBreath: a player killed while merely holding breath gets
    // the ordinary sound.
    const AudioClipRef& clip = (walker && walker->drowning) ? dieDrown : die;
    if (clip) playClipAt(clip, at, 1.0f);
    if (walker) {
        walker->inputX = 0;
        walker->inputY = 0;
        walker->cancelSprint = true;
    }
    ++deaths_;
    // The loss is declared by the GameLogic on the object named GameManager; without it the death
    // is just logged.
    Object* gm = engine().find("GameManager");
    GameLogic* logic = gm ? gm->getComponent<GameLogic>() : nullptr;
    if (logic)
        startRoutine(logic->LoseGame());
    else
        log::warn("FPSPlayer: the player died but no GameLogic on \"GameManager\" was found to end the mission");
}

// ------------------------------------------------------------------ frame step

void FPSPlayer::update() {
    Engine& e = engine();
    Time& time = e.time();
    InputControl* in = InputComponent.get();
    const float t = now();

    // The scale in force is kept in pausedTime, so pausing in slow motion at 0.4 returns to 0.4
    // and not to 1.
    if (in && in->pausePress) {
        if (time.timeScale > 0) {
            pausedTime = time.timeScale;
            time.timeScale = 0;
        } else {
            time.timeScale = pausedTime;
        }
    }

    if (allowBulletTime) {
        AudioSource* source = object().getComponent<AudioSource>();
        if (in && in->bulletTimePress) {
            bulletTimeActive = !bulletTimeActive;
            const AudioClipRef& fx = bulletTimeActive ? enterBulletTimeFx : exitBulletTimeFx;
            if (source && fx) source->playOneShot(fx, 1.0f);
        }
        if (source) source->pitch = time.timeScale;
        // While paused the ramp must rest, or it would lift timeScale off 0 and end the pause. A
        // press then still flips bulletTimeActive, and the ramp follows after resuming.
        if (time.timeScale > 0) {
            const float step = 3.0f * time.frameDelta;
            if (bulletTimeActive) {
                time.timeScale = moveTowards(time.timeScale, bulletTimeSpeed, step);
            } else {
                time.timeScale = moveTowards(time.timeScale, 1.0f, step);
                if (std::fabs(time.timeScale - 1.0f) < 0.05f) time.timeScale = 1.0f;
            }
        }
    }

    // zoomDelay is the press length that separates a tap from a hold in aimStep: 0 makes a release
    // end the zoom, 999 in practice leaves it on, and 0.4 allows both.
    if (Ironsights* iron = IronsightsComponent.get())
        zoomDelay = iron->zoomMode == Ironsights::hold ? 0.0f : iron->zoomMode == Ironsights::toggle ? 999.0f : 0.4f;

    // healthRegenRate is scaled by the frame's length, and the delay counts from the last harm,
    // starvation and thirst included.
    if (regenerateHealth && hitPoints < maxRegenHealth && t > timeLastDamaged + healthRegenDelay)
        HealPlayer(healthRegenRate * time.frameDelta);

    if (usePlayerHunger) {
        if (t > lastHungerTime + hungerInterval) UpdateHunger(1);
        // Below 1 hit point the player is dead: starving again would die again.
        if (hungerPoints == maxHungerPoints && t > lastStarveTime + starveInterval && hitPoints >= 1) {
            // A negative starveAmt does the harm here, so it skips ApplyDamage's sound, view kick
            // and invulnerable check.
            HealPlayer(starveAmt);
            painFlash(PainColor);
            if (hitPoints < 1) object().send("Die");
            // Restarts the regeneration delay, so healing does not at once undo the loss.
            timeLastDamaged = t;
            lastStarveTime = t;
        }
    }
    if (usePlayerThirst) {
        if (t > lastThirstTime + thirstInterval) UpdateThirst(1);
        if (thirstPoints == maxThirstPoints && t > lastThirstDamTime + thirstDamInterval && hitPoints >= 1) {
            HealPlayer(thirstDamAmt);
            painFlash(PainColor);
            if (hitPoints < 1) Die();
            timeLastDamaged = t;
            lastThirstDamTime = t;
        }
    }
}

// ------------------------------------------------------------------ physics step

void FPSPlayer::fixedUpdate() {
    Engine& e = engine();
    InputControl* in = InputComponent.get();
    // aimStep and useRay use the InputControl without checking it, so they must be reached through
    // this test.
    if (!in) return;

    if (in->exitHold) e.requestQuit();

    if (in->restartHold) {
        e.time().timeScale = 1.0f;
        restarting = true;
        // Behaviour stops; bodies and colliders stay so nothing falls through the floor.
        for (const ObjectRef& c : children) {
            if (!c) continue;
            for (Component* comp : c->getComponentsInChildren<Component>(true))
                if (!dynamic_cast<Body*>(comp) && !dynamic_cast<Collider*>(comp)) comp->setEnabled(false);
        }
    }

    aimStep();
    useRay();
    // Runs after useRay, so the ray sees whether the button was up in the previous step. A press
    // therefore counts once: holding it and sweeping the view onto an item does not take it.
    pickUpBtnState = !in->useHold;
}

void FPSPlayer::aimStep() {
    InputControl* in = InputComponent.get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const float t = now();
    const float scale = engine().time().timeScale;
    const bool proneMove = walker && walker->proneMove;
    WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    Ironsights* iron = IronsightsComponent.get();
    // Whatever bars aiming, such as a reload, counts as letting go of the button.
    const bool pressed = in->zoomHold && weapon && weapon->canZoom && !(iron && iron->reloading) && !proneMove &&
                         !(walker && walker->hideWeapon);
    if (pressed) {
        if (!zoomStartState) {
            zoomStart = t;
            zoomStartState = true;
            zoomEndState = false;
            // A fresh press flips zoomed, so a second tap leaves the aim.
            if (zoomEnd - t < zoomDelay * scale) zoomed = !zoomed;
        }
    } else if (!zoomEndState) {
        zoomEnd = t;
        zoomEndState = true;
        zoomStartState = false;
        // With zoomDelay 0.4, a press from 10.0 to 10.2 leaves the zoom on, while one lasting
        // until 10.6 ends it. The limit shrinks with timeScale: at half speed it is 0.2.
        if (t - zoomStart > zoomDelay * scale) zoomed = false;
    }
    // Crawling drops even a zoom set by a tap. As the button is marked released, one still held
    // afterwards counts as a new press and aims again.
    if (proneMove) {
        zoomed = false;
        zoomEndState = true;
        zoomStartState = false;
    }
}

void FPSPlayer::useRay() {
    // Cleared before the early returns, so no target from an earlier step lingers.
    useTarget = nullptr;
    InputControl* in = InputComponent.get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const Ironsights* iron = IronsightsComponent.get();
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    const PlayerWeapons* rack = PlayerWeaponsComponent.get();
    if ((iron && iron->reloading) || (weapon && weapon->lastReload) || (rack && rack->switching)) return;
    // Nothing can be used while carrying an object, moving forward or back with canRun set, or
    // within 0.4 seconds of a sprint's end.
    if (walker &&
        (walker->holdingObject || (walker->canRun && walker->inputY != 0) || now() <= walker->sprintStopTime + 0.4f))
        return;
    PhysicsWorld* physics = PhysicsWorld::of(engine());
    if (!physics || !mainCamTransform) return;
    const float reach = (walker ? walker->playerHeightMod : 0.0f) + 2.1f;
    std::optional<RaycastHit> hit = physics->raycast(mainCamTransform->position(), mainCamTransform->forward(), reach,
                                                     static_cast<LayerMask>(rayMask));
    // The ray ends at the nearest thing in rayMask, so an untagged object in front hides a usable
    // one behind it.
    if (!hit || !hit->object || !hit->object->compareTag("Usable")) return;
    // Set on looking alone, before the button is checked.
    useTarget = hit->object;
    if (in->useHold && pickUpBtnState) {
        Object* target = hit->object;
        ObjectRef keep = target;  // a receiver may destroy the object it is told to pick up
        target->sendUpwards("PickUpItem");
        if (keep) keep->sendUpwards("ActivateObject");
        pickUpBtnState = false;
        if (walker) walker->cancelSprint = true;
    }
}

}  // namespace sl
