// Private to engine/physics: the Bullet objects a PhysicsWorld owns, shared by its source files.
#pragma once

#include "engine/physics/bullet_internal.h"
#include "engine/physics/fixed_index.h"
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace sl {

// Decides which broadphase pairs are worth a narrow-phase test: the layer matrix first, then
// only pairs where something can actually happen (a dynamic body involved, or a trigger meeting
// something that moves). Fixed level geometry never pairs with itself.
struct PairFilter final : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    // The part decided by the two objects' classes alone: false when no pair of these can
    // matter, whatever else is true of the objects.
    bool mayPair(const ObjectClass& a, const ObjectClass& b) const;
};

// Bullet's islands, numbered over the simulated bodies alone. Bullet's own manager walks every
// object of the world twice a step to number them and to mark the fixed and kinematic ones as
// in no island, although those marks never change.
struct IslandManager final : btSimulationIslandManager {
    std::vector<btCollisionObject*> simulated;  // in the world's object order, as Bullet numbers them
    std::vector<btCollisionObject*> kinematic;
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;
};

// Bullet's step refreshes the box of every awake object, visits every object for kinematic
// velocities and for islands. Inside the step only simulated bodies move; everything else
// (movers, kinematic colliders and bodies, triggers) has its box set by the world the moment
// it is placed. Walking all of them again each step read every soldier's Bullet data (and
// every fixed box's) once more, which is what made a step cost more per soldier as the patrol
// grew past what the cache holds.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c);
    void updateAabbs() override;
    // Every body the world adds is non-static (kinematic bodies included), so the bodies' own
    // list holds every object whose kinematic velocity Bullet needs.
    void saveKinematicState(btScalar dt) override;
    void calculateSimulationIslands() override;
    IslandManager islands;
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<Event> delivering;                              // the batch being delivered; kept to reuse its storage
    std::vector<std::pair<const btDbvtNode*, float>> rayStack;  // nodes still to walk, and where the ray enters them
    std::vector<int> fixedNodes;                                // a mover's gather: fixed-set nodes still to test
};

// Object pose, and the world position of a point given in the object's local frame.
Pose poseOf(const Object& o);
Vec3 shapeOrigin(const Object& o, Vec3 localOffset);

}  // namespace sl
