// Private to engine/physics: the Bullet objects a PhysicsWorld owns, shared by its source files.
#pragma once

#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics_world.h"

namespace sl {

// Decides which broadphase pairs are worth a narrow-phase test: the layer matrix first, then
// only pairs where something can actually happen (a dynamic body involved, or a trigger meeting
// something that moves). Fixed level geometry never pairs with itself.
struct PairFilter final : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<Event> delivering;  // the batch being delivered; kept to reuse its storage
    btAlignedObjectArray<const btDbvtNode*> rayStack;
};

// How a collision object takes part in pairs.
struct ObjectClass {
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;  // a simulated (non-kinematic) body
    bool fixed = true;     // level geometry that never moves
};
ObjectClass classify(const btCollisionObject* o);

// Object pose, and the world position of a point given in the object's local frame.
Pose poseOf(const Object& o);
Vec3 shapeOrigin(const Object& o, Vec3 localOffset);

}  // namespace sl
