// Private to engine/physics: what the broadphase's indexes keep of each member, so that a ray
// or a move near it reads one record instead of Bullet's proxy, collision object, shape and
// the collider behind them, each on a cache line of its own somewhere in the heap.
#pragma once

#include "engine/physics/bullet_internal.h"
#include "engine/physics/exact_shapes.h"

namespace sl {

// One member of the broadphase, in two cache lines: what a ray or a sweep needs to test it and,
// for a collider without a body, to report a hit on it without reading Bullet's object, the
// collider or its object. Only the pose changes while the member keeps its Bullet proxy: a new
// layer, kind, owner or shape re-adds the collider to Bullet, which gives it a new proxy.
struct alignas(64) MemberRecord {
    btTransform pose = btTransform::getIdentity();  // the object's, with its form (colliders without a body only)
    exact::Form form;                               // None: the closed forms ask the object itself
    btCollisionObject* object = nullptr;
    Collider* collider = nullptr;  // null: filter and report through the object
    Object* owner = nullptr;       // the collider's object
    Body* body = nullptr;          // the body a trigger rides on
    int layer = 0;
    bool trigger = false;
    bool fixedKind = false;  // level geometry or a trigger, as pairs count it
    bool alive = false;      // false once it has left its set
};

// The record of `o` as it stands: its form, pose and collider data for a collider without a
// body, the object alone otherwise.
MemberRecord recordOf(btCollisionObject* o);

}  // namespace sl
