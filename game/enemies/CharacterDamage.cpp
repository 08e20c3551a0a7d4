/*
 * Carries an enemy from its first hit to its removal. ApplyDamage stores where the hit came from,
 * lowers the hit points and at zero sends "Die"; Die reports the kill, stops the soldier, and
 * spawns, poses and pushes the replacement body. Unless notParent is set, the EnemyDeath routine
 * then destroys the soldier a second later. The dead_ flag guards both entry points.
 */
#include "game/enemies/CharacterDamage.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/minimap.h"
#include "game/enemies/AI.h"
#include "game/enemies/NPCAttack.h"
#include "game/enemies/RemoveBody.h"
#include "game/frontend/AnnouncementSound.h"
#include "game/mission/GameLogic.h"

namespace sl {

namespace {
constexpr float kImpulse = 10.0f;
constexpr float kImpulseCastRadius = 0.2f;
constexpr float kImpulseCastRange = 750.0f;
}  // namespace

void CharacterDamage::describe(Describe<CharacterDamage>& d) {
    d.SL_FIELD(AIComponent)
        .SL_FIELD(RemoveBodyComponent)
        .SL_FIELD(hitPoints)
        .SL_FIELD(deadReplacement)
        .SL_FIELD(dieSound)
        .SL_FIELD(notParent)
        .SL_FIELD(removeBody)
        .SL_FIELD(bodyStayTime)
        .SL_FIELD(attackerPos2)
        .SL_FIELD(attackDir2)
        .SL_FIELD(myTransform)
        .SL_FIELD(raymask)
        .SL_FIELD(GameLogic);
    d.op("Die", &CharacterDamage::Die);
    d.op("EnemyDeath", &CharacterDamage::EnemyDeath);
}

void CharacterDamage::start() { findParts(); }

void CharacterDamage::findParts() {
    myTransform = &object();
    if (!AIComponent) AIComponent = object().getComponent<AI>();
    if (!GameLogic) GameLogic = GameLogic::instance.get();
}

void CharacterDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos) {
    // A dead enemy takes no more damage, so a second killing shot in the same step cannot
    // count a second kill.
    if (hitPoints <= 0 || dead_) return;
    // Die takes no arguments, so the killing hit has to be stored before the message goes out;
    // deathImpulse reads both values.
    attackDir2 = attackDir;
    attackerPos2 = attackerPos;
    // Clamped at zero: 30 points minus 45 damage leaves 0, not -15.
    hitPoints = std::max(hitPoints - damage, 0.0f);
    if (!AIComponent) AIComponent = object().getComponent<AI>();
    // The factor compounds, so two hits multiply the range by nine.
    if (AI* ai = AIComponent.get()) ai->attackRange *= 3.0f;
    if (hitPoints <= 0) object().send("Die");
}

void CharacterDamage::Die() {
    // "Die" can also arrive as a message from elsewhere; an enemy dies once.
    if (dead_) return;
    dead_ = true;
    // A "Die" message can arrive with health left: 40 points become 0 here, while a value already
    // below zero is kept.
    hitPoints = std::min(hitPoints, 0.0f);
    // Repeated here because "Die" may come before start() has run; references already set are
    // kept.
    findParts();

    // The member GameLogic hides the class of the same name, hence the sl:: qualifier.
    if (sl::GameLogic* logic = GameLogic.get())
        logic->RobotKilled();
    else
        log::warn("CharacterDamage: no mission controller to report the kill to");
    const Vec3 at = object().position();
    // The dot leaves the minimap a moment after the kill.
    if (MinimapMarker* marker = object().getComponent<MinimapMarker>()) marker->removeIcon(0.5);
    if (dieSound) playClipAt(dieSound, at, 1.0f);

    // A dead soldier neither walks nor shoots, whether or not a body replaces it.
    AI* ai = AIComponent.get();
    if (ai) ai->stopBehaviour();
    if (NPCAttack* gun = object().getComponent<NPCAttack>()) gun->setEnabled(false);
    if (!deadReplacement) {
        // Nothing takes its place, so the soldier itself lies down and stays.
        if (ai) ai->crossFadeAll("Death");
        // Leaving here also skips EnemyDeath, so the soldier is not destroyed and no kill call is
        // played.
        return;
    }

    Object* copy = spawn(deadReplacement, at, object().rotation());
    if (!copy) return;
    body_ = copy;
    RemoveBodyComponent = copy->getComponent<RemoveBody>();
    // The pose comes before the impulse: the cast in deathImpulse must meet the body parts where
    // the soldier's limbs were.
    CopyTransformsRecurse(&object(), copy);
    deathImpulse(copy);
    if (RemoveBody* rb = RemoveBodyComponent.get()) {
        if (removeBody) {
            rb->setEnabled(true);
            // Setting the time after enabling is fine, since RemoveBody reads it in fixedUpdate
            // and not when its clock starts.
            rb->bodyStayTime = bodyStayTime;
        } else {
            rb->setEnabled(false);
        }
    }
    if (notParent) return;
    if (sl::GameLogic* logic = GameLogic.get()) {
        logic->object().setPosition(at);
        logic->EnemyAlive = false;
    }
    startRoutine(EnemyDeath());
    log::info("<color=blue> <b> ENEMY GETTING DESTROYED HERE </b> </color>");
}

void CharacterDamage::deathImpulse(Object* copy) {
    PhysicsWorld* world = physics();
    if (!world) return;
    // The body was spawned this step: let the physics world see its parts before casting.
    world->syncTransforms();
    if (attackDir2.x != 0.0f) {
        auto hit = world->sphereCast(attackerPos2, kImpulseCastRadius, attackDir2, kImpulseCastRange,
                                     static_cast<LayerMask>(raymask));
        if (hit && hit->body) {
            hit->body->addForce(attackDir2 * kImpulse, ForceMode::Impulse);
            return;
        }
    }
    // Reached when the cast was skipped or met no body: push away from the attacker instead. An
    // offset of (3, 0, 4) has length 5 and gives (6, 0, 8). An offset of almost zero has no
    // direction to normalise, so it gives no push.
    const Vec3 away = object().position() - attackerPos2;
    const Vec3 push = glm::length(away) < 0.00001f ? Vec3(0) : glm::normalize(away) * kImpulse;
    for (Body* b : copy->getComponentsInChildren<Body>(true))
        if (b->object().name() == "Chest") b->addForce(push, ForceMode::Impulse);
}

void CharacterDamage::CopyTransformsRecurse(Object* src, Object* dst) {
    if (!src || !dst) return;
    // The parent is placed before its children, because moving it afterwards would carry them out
    // of the world poses they were given.
    dst->setPositionAndRotation(src->position(), src->rotation());
    for (Object* c : dst->children())
        for (Object* s : src->children())
            if (s->name() == c->name()) {
                // The first namesake wins. A node without one is not visited, nor is anything
                // below it.
                CopyTransformsRecurse(s, c);
                break;
            }
}

Routine CharacterDamage::EnemyDeath() {
    if (sl::GameLogic* logic = GameLogic.get())
        if (AnnouncementSound* a = logic->AnnouncementSoundManager.get()) a->PlayKillSound();
    if (AI* ai = AIComponent.get()) ai->crossFadeAll("Death");
    // Leaves the death animation a second to play before the object goes.
    co_await wait(1.0);
    engine().destroy(&object());
}

}  // namespace sl
