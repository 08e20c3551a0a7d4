// Plain value types the physics module hands to game code: masks, modes, query hits, contacts
// and mover hits. No Bullet types appear here, so game code can include it freely.
#pragma once

#include "engine/core/math.h"

#include <array>
#include <cstdint>

namespace sl {

class Object;
class Collider;
class Body;
class CharacterMover;

// One bit per object layer (0..31).
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask layerBit(int layer) { return 1u << (layer & 31); }

// How a force given to a body is applied.
enum class ForceMode {
    Force,           // newtons, spread over the next step (mass matters)
    Acceleration,    // like Force but mass-independent
    Impulse,         // instant change of momentum (mass matters)
    VelocityChange,  // instant change of velocity (mass-independent)
};

// Whether a query sees trigger colliders; UseWorldDefault follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers { UseWorldDefault, Ignore, Collide };

// Axis-aligned box in world space.
struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    Vec3 closestPoint(Vec3 p) const { return glm::clamp(p, min, max); }
};

// One result of a ray, sphere or capsule cast. The pointers stay valid until the end of the
// frame; keep an ObjectRef or Ref<T> to hold on to them longer.
struct RaycastHit {
    Object* object = nullptr;      // the object carrying the collider that was hit
    Collider* collider = nullptr;
    Body* body = nullptr;          // the body the collider belongs to, if any
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    int triangleIndex = -1;        // mesh and terrain colliders: the face hit
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};  // points away from the other collider, toward this one
    float separation = 0;  // negative while penetrating
};

// A touching pair as seen from one side. Delivered after the physics step to the components of
// the collider's object and, if different, of its body's object.
struct Contact {
    Object* object = nullptr;          // the other object
    Collider* collider = nullptr;      // the other collider
    Body* body = nullptr;              // the other collider's body, if any
    Collider* thisCollider = nullptr;  // our own collider in this pair
    std::array<ContactPoint, 4> points{};
    int pointCount = 0;
    Vec3 relativeVelocity{0};  // our velocity minus the other's, at the first point

    const ContactPoint& point(int i) const { return points[static_cast<size_t>(i)]; }
};

// A collider the character mover ran into during one move.
struct MoverHit {
    CharacterMover* mover = nullptr;
    Collider* collider = nullptr;
    Object* object = nullptr;
    Body* body = nullptr;
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    Vec3 moveDirection{0};  // unit direction of the whole requested move
    float moveLength = 0;   // length of the whole requested move
};

// What a character move touched on its way.
namespace mover_flags {
constexpr uint32_t None = 0;
constexpr uint32_t Sides = 1;
constexpr uint32_t Above = 2;
constexpr uint32_t Below = 4;
}  // namespace mover_flags

}  // namespace sl
