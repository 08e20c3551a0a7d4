// Private to engine/physics: the Bullet-side records behind colliders and bodies, and the
// conversions between our math types and Bullet's. Never included outside this folder.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace sl {

class Collider;
class Body;
class Object;

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform btPose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// Whether box [amn, amx] overlaps [bmn, bmx], as one test of all six sides without early exits:
// which boxes a move reaches is too irregular for branches to be guessed.
inline bool boxesOverlap(const float* amn, const float* amx, const btVector3& bmn, const btVector3& bmx) {
    return (amn[0] <= bmx.x()) & (amx[0] >= bmn.x()) & (amn[1] <= bmx.y()) & (amx[1] >= bmn.y()) & (amn[2] <= bmx.z()) &
           (amx[2] >= bmn.z());
}

// What a btCollisionObject's user index says its user pointer is.
enum ProxyTag : int { kTagCollider = 1, kTagBody = 2 };

// The Bullet side of one collider.
struct alignas(64) CollisionProxy {
    enum Kind : uint8_t {
        Unbound,  // not in the world (disabled, or waiting to be resolved)
        Fixed,    // standalone solid, never seen moving
        Moving,   // standalone solid that follows a moving object (kinematic)
        Trigger,  // standalone trigger volume
        Member,   // a child shape of a body
        Mover,    // a character mover's capsule
    };
    // What placing a walking soldier reads and writes is in the first cache line.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone kinds only
    Quat lastRot{1, 0, 0, 0};
    Vec3 lastPos{0};
    Kind kind = Unbound;
    bool pending = false;  // in the world's list of colliders to (re)resolve
    bool inWorld = false;
    bool sole = false;  // the only collider on its object, and no body there either
    int layer = 0;
    Collider* collider = nullptr;
    Handle handle;          // the collider component's handle, for pair bookkeeping
    Body* owner = nullptr;  // Member: the body; Trigger: the body it rides on, if any
    int childIndex = -1;    // Member: index in the body's compound
    Vec3 lastScale{1};
    Vec3 builtScale{1};
    uint32_t boundAtStep = 0;  // the world's step count when the proxy was built
    uint32_t slot = ~0u;       // index in the world's list of colliders while registered
    uint32_t pairs = 0;        // touching pairs it is in: none, and a removal scans nothing
};

// How a collision object takes part in pairs.
struct ObjectClass {
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;  // a simulated (non-kinematic) body
    bool fixed = true;     // level geometry that never moves
};
ObjectClass classify(const btCollisionObject* o);

// The Bullet side of one body.
struct BodyState {
    Body* body = nullptr;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::vector<Collider*> members;  // compound child i is members[i]
    std::vector<Collider*> riders;   // triggers bound with this body as their owner
    bool direct = false;             // a single own-object collider used without a compound
    Vec3 offset{0};                  // object origin -> Bullet frame, in the object's axes
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
    int layer = 0;
    float builtMass = 0;
    bool inWorld = false;
    bool shapeDirty = true;
    bool kinematicInWorld = false;
    bool toSync = false;  // in the world's list of bodies whose pose changed
    uint32_t slot = ~0u;  // index in the world's list of bodies while registered
};

// Object pose without scale.
struct Pose {
    Vec3 p{0};
    Quat q{1, 0, 0, 0};
};

}  // namespace sl
