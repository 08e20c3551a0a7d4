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

// Bullet's step refreshes the box of every awake object and visits every object for kinematic
// velocities. Inside the step only simulated bodies move; everything else (movers, kinematic
// colliders and bodies, triggers) has its box set by the world the moment it is placed. Walking
// all of them again each step reads every soldier's Bullet data once more, which is what made a
// step cost more per soldier as the patrol grew past what the cache holds.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    // Every body the world adds is non-static (kinematic bodies included), so the bodies' own
    // list holds every object whose kinematic velocity Bullet needs.
    void saveKinematicState(btScalar dt) override;
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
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
