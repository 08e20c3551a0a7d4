// What the barrels and mines share: who a blast hurts (the receiver of the layer of the object
// reached), the pass over what the blast reaches, the pitches of their sounds, and the look of
// an explosion (the pooled effect and a short kick of the view when the player is near).
#pragma once

#include "engine/content/template_ref.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

#include <functional>

namespace sl {

class Engine;
class Object;
class Collider;

namespace blast {

// Layers a blast damages: 9 light props, 11 the player, 13 enemies, 19 breakables and
// explosives. Everything else is only pushed.
constexpr int kLightPropLayer = 9;
constexpr int kPlayerLayer = 11;
constexpr int kEnemyLayer = 13;
constexpr int kPropLayer = 19;

// Hands `amount` to the receiver of `o`'s layer; true when one took it.
bool deliver(Object& o, float amount, Vec3 origin);

// Stops drawing the object's meshes and models, its children's included: a barrel built of
// parts (or a packaged model under it) vanishes whole.
void hide(Object& o);

// A pitch in [p x s, s], s the time scale.
float randomPitch(Engine& engine, float p);

struct Pass {
    Object* self = nullptr;   // the explosive; its own colliders are skipped
    Collider* own = nullptr;  // the collider a line of sight must end on
    Vec3 origin{0};
    float reach = 0;       // radius of the query
    float pushRadius = 0;  // radius of the push
    float force = 0;       // push per unit of mass
    LayerMask mask = 0;
    // Damage for a body at distance d; below 1 deals nothing when `minimumOne` is set.
    std::function<float(float)> damageAt;
    bool minimumOne = true;
    Collider* switchOffAtEnd = nullptr;  // switched off once the last collider is processed
};

// Runs one blast over everything `p` reaches. Collects into its own list, so a blast that sets
// off another explosive's fuse never disturbs this one.
void run(Engine& engine, const Pass& p);

// Shows `effect` (when set) at `at` from the scene's pool and kicks the view of a player
// within `near` of it.
void showExplosion(Engine& engine, const TemplateRef& effect, Vec3 at, float near);

}  // namespace blast
}  // namespace sl
