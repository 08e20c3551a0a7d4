/*
 * Carries out an explosion for an explosive that fills in a Pass. run() collects the colliders in
 * reach, keeps those with a clear line to the explosive, hands damage to their objects through
 * deliver(), which picks the receiver by layer, and then pushes the bodies that survive. hide(),
 * randomPitch() and showExplosion() cover look and sound and do not depend on run(). No state is
 * kept here between calls.
 */
#include "game/world/props/blast.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/fx/pool.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "game/enemies/CharacterDamage.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/shot_receivers.h"

#include <algorithm>
#include <vector>

namespace sl::blast {

namespace {
constexpr float kUpwardsModifier = 3.0f;
constexpr int kEffectPool = 4;
constexpr float kEffectLifetime = 3.0f;
constexpr float kKickDegrees = 4.0f;
}  // namespace

bool deliver(Object& o, float amount, Vec3 origin) {
    switch (o.layer()) {
        case kPlayerLayer:
            if (FPSPlayer* p = o.getComponent<FPSPlayer>()) {
                p->ApplyDamage(amount);
                return true;
            }
            return false;
        case kEnemyLayer:
            if (CharacterDamage* e = o.getComponent<CharacterDamage>()) {
                e->ApplyDamage(amount, Vec3(0), origin);
                return true;
            }
            return false;
        case kLightPropLayer:
        case kPropLayer:
            return shot_receivers::deliverToProp(o, amount);
        default:
            return false;
    }
}

void hide(Object& o) {
    o.forEachInSubtree<MeshRenderer>([](MeshRenderer& m) { m.Hide(); });
    o.forEachInSubtree<ModelRenderer>([](ModelRenderer& m) { m.Hide(); });
}

float randomPitch(Engine& engine, float p) {
    const float s = engine.time().timeScale;
    return engine.random().range(p * s, s);
}

void run(Engine& engine, const Pass& p) {
    PhysicsWorld* world = PhysicsWorld::of(engine);
    if (!world || !p.self) return;
    // Its own list: a blast may start another explosive's fuse, never another blast inside
    // this one, but a shared buffer would still be one refactor away from that.
    std::vector<Collider*> reached;
    world->overlapSphere(reached, p.origin, p.reach, p.mask, QueryTriggers::Ignore);
    // Handles, not pointers: a receiver may destroy what it was handed (a dying enemy).
    std::vector<Ref<Collider>> list(reached.begin(), reached.end());
    for (size_t i = 0; i < list.size(); ++i) {
        const bool last = i + 1 == list.size();
        Collider* c = list[i].get();
        if (c && &c->object() != p.self) {
            Object& target = c->object();
            const Vec3 at = target.position();
            // Cast from the target back to the blast, so the explosive's own collider is the first
            // thing met only when nothing in the mask stands between; a wall in the mask ends the
            // line early and shields the target.
            const auto sight = world->linecast(at, p.origin, p.mask, QueryTriggers::Ignore);
            if (sight && sight->collider == p.own) {
                const float amount = p.damageAt ? p.damageAt(glm::distance(at, p.origin)) : 0.0f;
                // Damage may destroy the target, so a handle is taken first and tested before the
                // body is looked up.
                ObjectRef keep = &target;
                if (!p.minimumOne || amount >= 1.0f) deliver(target, amount, p.origin);
                // Scaling the impulse by mass gives light and heavy bodies the same push in speed:
                // at force 15 a mass of 2 gets 30, and 30 / 2 is 15 again.
                if (keep)
                    if (Body* b = target.getComponent<Body>(); b && !b->isKinematic)
                        b->addExplosionForce(p.force * b->mass, p.origin, p.pushRadius, kUpwardsModifier,
                                             ForceMode::Impulse);
            }
        }
        // The explosive's collider must stay on until now, because the sight lines above have to
        // end on it. This sits outside the checks so that it also runs when the last handle is
        // dead or is the explosive's own.
        if (last && p.switchOffAtEnd) p.switchOffAtEnd->setEnabled(false);
    }
}

void showExplosion(Engine& engine, const TemplateRef& effect, Vec3 at, float near) {
    if (effect)
        if (ObjectPool* pool = ObjectPool::forTemplate(engine, effect, kEffectPool))
            pool->take(at, Quat(1, 0, 0, 0), kEffectLifetime);
    Object* cam = engine.findWithTag("MainCamera");
    CameraKick* kick = cam ? cam->getComponent<CameraKick>() : nullptr;
    Object* player = kick ? kick->playerObj.get() : nullptr;
    if (!player || near <= 0) return;
    const float d = glm::distance(player->position(), at);
    if (d >= near) return;
    // A jolt of the view that fades with distance; the camera eases its tilt back on its own.
    const float k = 1.0f - d / near;
    // With near at 28 and the player 7 away, k is 0.75: a 3 degree jolt on the first axis, up to
    // 1.5 either way on the second and half of that on the third.
    const float side = (engine.random().value01() - 0.5f) * kKickDegrees * k;
    cam->setLocalRotation(cam->localRotation() * fromEuler(-kKickDegrees * k, side, side * 0.5f));
}

}  // namespace sl::blast
