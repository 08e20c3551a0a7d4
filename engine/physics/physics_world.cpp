// PhysicsWorld: structure (which collider belongs to which body), pose synchronisation and the
// fixed step. Pairs and callbacks live in physics_events.cpp, queries in physics_queries.cpp.
#include "engine/physics/physics_world.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/world_impl.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include <algorithm>

namespace sl {

Pose poseOf(const Object& o) { return {o.position(), o.rotation()}; }
// A zero offset returns the object's position directly; other offsets go through the object's full
// transform. The exact comparison with zero is enough, since it only picks the shorter path.
Vec3 shapeOrigin(const Object& o, Vec3 localOffset) {
    return localOffset == Vec3(0) ? o.position() : o.transformPoint(localOffset);
}

// Reads the user index tag to know what the user pointer refers to: a BodyState for a rigid body,
// a CollisionProxy for a lone collider. An object with neither tag keeps the defaults of
// ObjectClass. A trigger is reported as both trigger and fixed, so mayPair has to look at the
// trigger flag before it looks at fixed.
ObjectClass classify(const btCollisionObject* o) {
    ObjectClass k;
    if (o->getUserIndex() == kTagBody) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        k.layer = s->layer;
        k.dynamic = !s->kinematicInWorld;
        k.fixed = false;
    } else if (o->getUserIndex() == kTagCollider) {
        auto* p = static_cast<const CollisionProxy*>(o->getUserPointer());
        k.layer = p->layer;
        k.trigger = p->kind == CollisionProxy::Trigger;
        k.fixed = p->kind == CollisionProxy::Fixed || p->kind == CollisionProxy::Trigger;
    }
    return k;
}

// Decides for each candidate pair whether Bullet keeps it. Trigger pairs are settled by mayPair
// alone and return before the joint test. For solid pairs the question is put to both objects,
// because each one holds its own list of objects to ignore.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const ObjectClass a = classify(o0), b = classify(o1);
    if (!mayPair(a, b)) return false;
    if (a.trigger || b.trigger) return true;
    // Bodies tied by a joint that does not collide.
    return o0->checkCollideWith(o1) && o1->checkCollideWith(o0);
}

// The tests run from general to special: the layer matrix first, then triggers, then solids. Two
// triggers do not pair, and a trigger pairs only with something that is not fixed, so a trigger
// meets a kinematic body but not the level floor. Between solids at least one side must be
// dynamic: two kinematic bodies that overlap give no pair.
bool PairFilter::mayPair(const ObjectClass& a, const ObjectClass& b) const {
    if (!world->layersCollide(a.layer, b.layer)) return false;
    if (a.trigger && b.trigger) return false;
    if (a.trigger) return !b.fixed;
    if (b.trigger) return !a.fixed;
    return a.dynamic || b.dynamic;
}

DynamicsWorld::DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                             btCollisionConfiguration* c)
    : btDiscreteDynamicsWorld(d, b, s, c) {
    // The base constructor made its own island manager with Bullet's aligned allocator, so it is
    // destroyed by hand and freed the same way. The ownership flag must then be false, or the base
    // destructor would destroy and free a member of this object.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = &islands;
    m_ownsIslandManager = false;
    islands.simulated.reserve(64);
    islands.kinematic.reserve(64);
}

// Fills the two lists that the island manager walks in place of the world's whole object array.
// This has to come before the base call, which calls updateActivationState and
// storeIslandActivationState on them.
void DynamicsWorld::calculateSimulationIslands() {
    islands.simulated.clear();
    islands.kinematic.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        (b->isStaticOrKinematicObject() ? islands.kinematic : islands.simulated).push_back(b);
    }
    // Removing bodies can reorder Bullet's rigid body list, so the bodies are put in world array
    // order. The island numbers handed out from this list then follow that order.
    std::sort(islands.simulated.begin(), islands.simulated.end(),
              [](auto* a, auto* b) { return a->getWorldArrayIndex() < b->getWorldArrayIndex(); });
    btDiscreteDynamicsWorld::calculateSimulationIslands();
}

// Numbers only the simulated bodies, 0 to n-1, and uses that number as the union-find element.
// With three bodies tagged 0, 1 and 2, a touching pair 0 and 2 ends up in one set while 1 stays
// alone. Kinematic bodies get no element, and Bullet does not merge islands through them.
void IslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    int index = 0;
    for (btCollisionObject* o : simulated) {
        o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

// Must walk the simulated list in the same order as updateActivationState, because the running
// index is the union-find element of the body. Each temporary tag is replaced by the root of its
// set, so bodies of one island share a tag.
void IslandManager::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (btCollisionObject* o : simulated) {
        o->setIslandTag(getUnionFind().find(index));
        // Bullet's island building reads this field as the object's place in the world array. The
        // second simulated body, standing at world index 7, therefore stores 7 in element 1.
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
    }
    // A body made kinematic keeps the island it had while simulated unless told otherwise.
    // Fixed pieces and colliders without a body are never in one from the start.
    for (btCollisionObject* o : kinematic) {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(1);
    }
}

// Refreshes boxes only for active rigid bodies. Lone colliders are not visited here, so code that
// sets their pose has to update the box itself, as syncCollider, worldShifted and placeMover do.
void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->isActive()) updateSingleAabb(m_nonStaticRigidBodies[i]);
}

// Bullet derives a kinematic body's velocity from the distance between its interpolation transform
// and its world transform: 0.1 m in a step of 0.02 s gives 5 m/s. That is why syncBody leaves the
// interpolation transform alone for kinematic bodies, while a rebuild sets both.
void DynamicsWorld::saveKinematicState(btScalar dt) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING) b->saveKinematicState(dt);
    }
}

// ------------------------------------------------------------------ set-up

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    for (auto& m : matrix_) m = kAllLayers;
    impl_->filter.world = this;
    // The pair cache and the broadphase share one filter, so both accept pairs by the same rules.
    // The filter reads the layer matrix through its world pointer, which is set first.
    impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    impl_->broadphase.filter = &impl_->filter;
    // A moving box is grown ahead of its motion by its own half size, so a walking soldier
    // (8 cm a step) is re-inserted into the broadphase tree, and re-paired against both of its
    // sets, every few steps instead of every step.
    impl_->broadphase.setVelocityPrediction(1.0f);
    impl_->world.setGravity(bt(gravity_));
    impl_->world.getSolverInfo().m_numIterations = 10;
    // These are starting capacities, not limits; a list that needs more room still grows.
    pairs_.reserve(256);
    sparePairs_.reserve(256);
    watched_.reserve(256);
    freeWatched_.reserve(256);
    for (int i = 0; i < 4; ++i) dropLists_.emplace_back().reserve(64);
    events_.reserve(256);
    changed_.reserve(256);
    changing_.reserve(256);
    pending_.reserve(256);
    resolving_.reserve(256);
    bodiesToSync_.reserve(64);
    gathered_.reserve(64);
    impl_->rayStack.reserve(128);
    impl_->fixedNodes.reserve(128);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally unregister first; anything left is detached so Bullet never sees a
    // freed object.
    auto& w = impl_->world;
    // Both loops run backwards because each removal shortens the array being walked. Constraints
    // go before the objects, since they refer to the bodies they join.
    for (int i = w.getNumConstraints() - 1; i >= 0; --i) w.removeConstraint(w.getConstraint(i));
    for (int i = w.getNumCollisionObjects() - 1; i >= 0; --i) w.removeCollisionObject(w.getCollisionObjectArray()[i]);
    // The components are still there when the world goes, so their state is marked as being in no
    // world.
    for (Collider* c : colliders_) c->proxy_->inWorld = false, c->proxy_->kind = CollisionProxy::Unbound;
    for (Body* b : bodies_) b->state_->inWorld = false;
    // An object may have been given another watcher since, so the link is cleared only where it
    // still points to this world.
    for (Watched& w : watched_)
        if (w.object && w.object->watcher() == this) w.object->setWatcher(nullptr);
}

btDiscreteDynamicsWorld* PhysicsWorld::native() const { return &impl_->world; }

PhysicsWorld& installPhysics(Engine& engine) {
    // Calling this twice is harmless: the second call returns the world already installed and adds
    // no second system.
    if (PhysicsWorld* existing = PhysicsWorld::of(engine)) return *existing;
    auto w = std::make_shared<PhysicsWorld>();
    engine.setService<PhysicsWorld>(w);
    engine.addSystem(w.get());
    return *w;
}

// Null when there is no current engine, and also when the engine has no physics installed, so
// callers have to test the result.
PhysicsWorld* physics() {
    Engine* e = Engine::currentOrNull();
    return e ? PhysicsWorld::of(*e) : nullptr;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(bt(g));  // reaches every body that uses gravity
    for (Body* b : bodies_) {
        auto& s = *b->state_;
        if (!b->useGravity) s.rigid->setGravity(btVector3(0, 0, 0));
        if (!s.kinematicInWorld) s.rigid->activate(true);
    }
}

// Layer numbers wrap at 32, so 33 is treated as layer 1 and the matrix is not read out of range.
bool PhysicsWorld::layersCollide(int a, int b) const { return (matrix_[a & 31] & layerBit(b)) != 0; }

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    a &= 31, b &= 31;
    // Nothing to do when the matrix already says so, which saves taking every affected object out
    // of the world and back.
    if (ignore == !layersCollide(a, b)) return;
    if (ignore) {
        // Both rows are written so the matrix stays symmetric and layersCollide gives the same
        // answer whichever layer comes first. For layers 2 and 5, row 2 loses bit 5 and row 5
        // loses bit 2.
        matrix_[a] &= ~layerBit(b);
        matrix_[b] &= ~layerBit(a);
    } else {
        matrix_[a] |= layerBit(b);
        matrix_[b] |= layerBit(a);
    }
    // Existing pairs were accepted under the old rule: re-enter the affected objects.
    auto& w = impl_->world;
    // Collected into a list of its own first, because refilter removes and re-adds objects and so
    // changes the array being walked.
    std::vector<btCollisionObject*> affected;
    for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
        btCollisionObject* o = w.getCollisionObjectArray()[i];
        int l = classify(o).layer;
        if (l == a || l == b) affected.push_back(o);
    }
    for (auto* o : affected) refilter(o);
}

// Taking an object out and putting it back makes the broadphase find its pairs afresh under the
// current layer and kind. Any change to what classify reads must therefore be stored before this
// call. Rigid bodies need their own remove and add calls, since Bullet keeps them in a second list
// too.
void PhysicsWorld::refilter(void* p) {
    auto* o = static_cast<btCollisionObject*>(p);
    auto& w = impl_->world;
    movingSetChanged(classify(o).fixed);
    if (auto* rb = btRigidBody::upcast(o)) {
        w.removeRigidBody(rb);
        w.addRigidBody(rb, -1, -1);
    } else {
        w.removeCollisionObject(o);
        w.addCollisionObject(o, -1, -1);
    }
}

// ------------------------------------------------------------------ registration

void PhysicsWorld::addCollider(Collider& c) {
    // Registering only records the collider and queues it; its shape and Bullet object are made by
    // bindCollider at the next resolvePending. A slot of ~0u means not listed, so adding a
    // collider twice does not list it twice.
    auto& p = *c.proxy_;
    p.collider = &c;
    p.handle = c.handle();
    if (p.slot == ~0u) {
        p.slot = static_cast<uint32_t>(colliders_.size());
        colliders_.push_back(&c);
    }
    watch(c.object(), &c, nullptr);
    colliderChanged(c);
}

// The one way to ask for a collider to be bound again. The flag keeps it in the queue once however
// often it changes, and the work waits for resolvePending, so several changes in a row cost one
// rebuild.
void PhysicsWorld::colliderChanged(Collider& c) {
    auto& p = *c.proxy_;
    if (!p.collider) return;  // not registered
    if (!p.pending) {
        p.pending = true;
        pending_.push_back(&c);
    }
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.proxy_->slot == ~0u) return;
    // Pairs are dropped while the collider is still bound and listed, so callbacks run before its
    // Bullet object is gone. A callback may remove this same collider, which is why the slot is
    // read afresh below.
    dropPairsOf(c, true);
    unbindCollider(c);
    // The callbacks above may have removed it already.
    if (uint32_t slot = c.proxy_->slot; slot != ~0u) {
        // The last entry fills the gap and learns its new slot. The removed collider's slot is
        // cleared last, because when it is itself the last entry the line before has just written
        // to it.
        colliders_[slot] = colliders_.back();
        colliders_[slot]->proxy_->slot = slot;
        colliders_.pop_back();
        c.proxy_->slot = ~0u;
    }
    // The queue holds plain pointers, so an entry left behind would be used after the collider is
    // gone.
    if (c.proxy_->pending) std::erase(pending_, &c);
    c.proxy_->pending = false;
    c.proxy_->collider = nullptr;
    unwatch(c.object(), &c, nullptr);
}

void PhysicsWorld::addBody(Body& b) {
    auto& s = *b.state_;
    // A slot other than ~0u means the body is registered already, and a second call changes
    // nothing.
    if (s.slot != ~0u) return;
    s.slot = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(&b);
    watch(b.object(), nullptr, &b);
    Pose pose = poseOf(b.object());
    s.lastPos = pose.p;
    s.lastRot = pose.q;
    // Both transforms start at the object's pose, so the first step sees no motion. The body is
    // not in the Bullet world yet; marking the shape dirty makes rebuildBody put it there.
    s.rigid->setWorldTransform(btPose(pose.p, pose.q));
    s.rigid->setInterpolationWorldTransform(s.rigid->getWorldTransform());
    s.shapeDirty = true;
    // Colliders already in the subtree become part of this body.
    collectColliders(b.object(), scratchColliders_);
    // Binding again makes each collider look for its nearest body, which may now be this one or a
    // closer one further down the tree.
    for (Collider* c : scratchColliders_) colliderChanged(*c);
}

// Every registered collider in the subtree, into a list that keeps its capacity between calls.
// The watch slots name them, so no component is looked at. Only an active object can carry a
// registered collider, so inactive branches are not entered: a body woken with its tree (a
// pooled copy) is woken before its children and finds nothing below.
void PhysicsWorld::collectColliders(const Object& root, std::vector<Collider*>& out) {
    out.clear();
    auto visit = [this, &out](const Object& o, auto& self) -> void {
        // The lambda is handed itself as an argument because it cannot name itself. Returning here
        // cuts off the whole branch below the object, not just the object.
        if (o.destroyed() || !o.activeInHierarchy()) return;
        if (const Watched* w = watchedOf(o)) out.insert(out.end(), w->colliders.begin(), w->colliders.end());
        for (const Object* child : o.children()) self(*child, self);
    };
    visit(root, visit);
}

void PhysicsWorld::removeBody(Body& b) {
    auto& s = *b.state_;
    if (s.slot == ~0u) return;
    // A Bullet constraint refers to its bodies directly, so those on this body go before the body
    // does. The joint itself stays listed and dirty, so resolvePending calls its rebuild again.
    for (Joint* j : joints_)
        if (j->constraint_ &&
            (&j->constraint_->getRigidBodyA() == s.rigid.get() || &j->constraint_->getRigidBodyB() == s.rigid.get())) {
            impl_->world.removeConstraint(j->constraint_.get());
            j->constraint_.reset();
            j->dirty_ = true;
        }
    if (s.inWorld) {
        impl_->world.removeRigidBody(s.rigid.get());
        s.inWorld = false;
    }
    bodies_[s.slot] = bodies_.back();
    bodies_[s.slot]->state_->slot = s.slot;
    bodies_.pop_back();
    s.slot = ~0u;
    unwatch(b.object(), nullptr, &b);
    if (s.toSync) {
        std::erase(bodiesToSync_, &b);
        s.toSync = false;
    }
    // Its colliders fall back to an outer body or become fixed.
    scratchColliders_.assign(s.members.begin(), s.members.end());
    s.members.clear();
    // Clearing kind and owner here keeps the later unbindCollider from reaching into a body that
    // may be gone by then. The members were copied out first because the body's own list is
    // emptied.
    for (Collider* c : scratchColliders_) {
        c->proxy_->kind = CollisionProxy::Unbound;
        c->proxy_->owner = nullptr;
        colliderChanged(*c);
    }
    // Triggers riding on it are bound anew, on their own or with an outer body.
    scratchColliders_.assign(s.riders.begin(), s.riders.end());
    s.riders.clear();
    // Only the owner is cleared. A trigger has a collision object of its own, which stays in the
    // world until bindCollider replaces it.
    for (Collider* c : scratchColliders_) {
        c->proxy_->owner = nullptr;
        colliderChanged(*c);
    }
}

// Only sets the flag; the rigid body is rebuilt by the next resolvePending, so several changes are
// paid for once.
void PhysicsWorld::bodyChanged(Body& b) { b.state_->shapeDirty = true; }

// Gives the object one entry that names its registered colliders and its body; either argument may
// be null. The object remembers a slot number and not a pointer, because the array of entries may
// move when it grows.
void PhysicsWorld::watch(Object& o, Collider* c, Body* b) {
    Watched* w = watchedOf(o);
    if (!w) {
        uint32_t slot;
        if (!freeWatched_.empty()) {
            slot = freeWatched_.back();
            freeWatched_.pop_back();
        } else {
            slot = static_cast<uint32_t>(watched_.size());
            watched_.emplace_back();
        }
        w = &watched_[slot];
        // A slot freed since the last sync may still be queued; it stays so, and the sync
        // then looks at its new object, which costs a comparison.
        w->object = &o;
        w->colliders.clear();
        w->body = nullptr;
        o.setWatcher(this, slot);
    }
    if (c && std::find(w->colliders.begin(), w->colliders.end(), c) == w->colliders.end()) w->colliders.push_back(c);
    if (b) w->body = b;
    markSole(*w);
    (void)o.position();  // a clean pose, so its next change is heard
}

void PhysicsWorld::unwatch(Object& o, Collider* c, Body* b) {
    Watched* w = watchedOf(o);
    if (!w) return;
    if (c) {
        std::erase(w->colliders, c);
        // The collider has just left the list, so markSole below no longer reaches it and its flag
        // is cleared here.
        c->proxy_->sole = false;
    }
    if (b && w->body == b) w->body = nullptr;
    markSole(*w);
    // The entry is given up only when neither a collider nor a body needs it. The slot number is
    // read while the object still holds it. The entry itself stays in the array with a null
    // object, which syncPoses skips if the slot was still queued.
    if (!w->colliders.empty() || w->body) return;
    freeWatched_.push_back(o.watchSlot());
    w->object = nullptr;
    o.setWatcher(nullptr);
}

// True for a collider that is alone on its object with no body beside it. Adding a trigger next to
// a mover clears the flag on both, and taking the trigger away sets it again for the mover.
// placeMover relies on it to skip the queue.
void PhysicsWorld::markSole(const Watched& w) {
    for (Collider* c : w.colliders) c->proxy_->sole = w.colliders.size() == 1 && !w.body;
}

// Called when a watched object changes. An object moved five times between two syncs is queued
// once, and a move made by placeMover is left out because that function sets the Bullet pose
// itself.
void PhysicsWorld::objectChanged(Object& o) {
    if (&o == placing_) return;
    Watched* w = watchedOf(o);
    if (!w || w->queued) return;
    w->queued = true;
    changed_.push_back(o.watchSlot());
}

void PhysicsWorld::addJoint(Joint& j) {
    // The joint is listed once however often it is added, but each call marks it dirty so that its
    // constraint is made anew.
    if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
    j.dirty_ = true;
}

void PhysicsWorld::removeJoint(Joint& j) {
    if (j.constraint_) {
        impl_->world.removeConstraint(j.constraint_.get());
        j.constraint_.reset();
    }
    std::erase(joints_, &j);
}

// ------------------------------------------------------------------ structure

static Body* nearestBody(Object* o) {
    // Starts at the object itself and climbs to the root. Disabled bodies are passed over, so a
    // collider can belong to an outer body while an inner one is switched off. Null means no
    // active body was found.
    for (; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* b = dynamic_cast<Body*>(comp.get()); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

// Undoes whatever bindCollider did and leaves the proxy Unbound; on a proxy that is already
// unbound nothing is found to undo. A member has no collision object of its own, so for it only
// the body's list changes and the body is marked for a rebuild.
void PhysicsWorld::unbindCollider(Collider& c) {
    auto& p = *c.proxy_;
    if (p.kind == CollisionProxy::Member && p.owner) {
        auto& m = p.owner->state_->members;
        std::erase(m, &c);
        p.owner->state_->shapeDirty = true;
    } else if (p.owner) {
        std::erase(p.owner->state_->riders, &c);
    }
    if (p.object && p.inWorld) {
        btVector3 mn, mx;
        // The box is taken while the shape and transform still exist, since both go with the
        // object.
        p.object->getCollisionShape()->getAabb(p.object->getWorldTransform(), mn, mx);
        impl_->world.removeCollisionObject(p.object.get());
        // Bodies asleep on something that vanished must fall.
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
                return true;
            }
        } waker;
        // The box is widened by 5 cm on each side, so bodies resting with a small gap are found
        // too.
        impl_->broadphase.aabbTest(mn - btVector3(0.05f, 0.05f, 0.05f), mx + btVector3(0.05f, 0.05f, 0.05f), waker);
    }
    p.inWorld = false;
    p.object.reset();
    p.kind = CollisionProxy::Unbound;
    p.owner = nullptr;
    p.childIndex = -1;
}

void PhysicsWorld::bindCollider(Collider& c) {
    // Starting from a clean proxy lets the same function serve the first binding and each later
    // change.
    unbindCollider(c);
    auto& p = *c.proxy_;
    Object& o = c.object();
    p.layer = o.layer();
    const bool mover = dynamic_cast<CharacterMover*>(&c) != nullptr;
    Body* body = mover ? nullptr : nearestBody(&o);
    // A collider joins the body unless it is a trigger, or concave under a dynamic body. A member
    // gets no shape here: rebuildBody builds the shapes of all members together. A mover stands
    // alone even below a body, because body is null for it.
    if (body && !c.isTrigger && !(c.concave() && !body->isKinematic)) {
        p.kind = CollisionProxy::Member;
        p.owner = body;
        body->state_->members.push_back(&c);
        body->state_->shapeDirty = true;
        return;
    }
    if (body && !c.isTrigger)
        log::once("physics.concave-body." + o.path(), log::Level::Warn,
                  "physics: " + o.path() +
                      ": a mesh or terrain collider cannot move with a dynamic body; "
                      "it stays where its object is (set 'convex' on the mesh to let it move)");
    if (mover)
        p.kind = CollisionProxy::Mover;
    else if (c.isTrigger)
        p.kind = CollisionProxy::Trigger;
    else
        p.kind = body ? CollisionProxy::Moving : CollisionProxy::Fixed;
    // A trigger has its own Bullet object but remembers the body it rides on. The riders list lets
    // removeBody find it and have it bound anew.
    p.owner = c.isTrigger ? body : nullptr;
    if (p.owner) p.owner->state_->riders.push_back(&c);
    // syncCollider compares this with the step count to tell being placed from being moved.
    p.boundAtStep = stepCount_;

    p.lastScale = o.lossyScale();
    p.builtScale = p.lastScale;
    p.shape = c.buildShape(p.lastScale);
    // Without a shape there is nothing to add, so the collider stays registered but unbound until
    // its next change.
    if (!p.shape) {
        p.kind = CollisionProxy::Unbound;
        return;
    }
    p.object = std::make_unique<btCollisionObject>();
    btCollisionObject& co = *p.object;
    co.setCollisionShape(p.shape.get());
    // The pointer and the tag are what classify reads, and the pair filter may run while the
    // object is being added. They, the layer and the kind must therefore be in place before
    // addCollisionObject.
    co.setUserPointer(&p);
    co.setUserIndex(kTagCollider);
    co.setFriction(c.friction);
    co.setRestitution(c.bounciness);
    p.lastPos = o.position();
    p.lastRot = o.rotation();
    co.setWorldTransform(btPose(shapeOrigin(o, c.shapeOffset()), p.lastRot));
    co.setInterpolationWorldTransform(co.getWorldTransform());
    switch (p.kind) {
        case CollisionProxy::Fixed:
            co.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            co.setActivationState(ISLAND_SLEEPING);
            break;
        // Kinematic so that it can follow its object, and without contact response so that it
        // reports overlaps but pushes nothing.
        case CollisionProxy::Trigger:
            co.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            co.forceActivationState(DISABLE_DEACTIVATION);
            break;
        default:
            co.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            co.forceActivationState(DISABLE_DEACTIVATION);
            break;
    }
    // All group and mask bits are set, which leaves the choice of pairs to PairFilter.
    impl_->world.addCollisionObject(&co, -1, -1);
    movingSetChanged(p.kind == CollisionProxy::Fixed);
    p.inWorld = true;
}

// Builds the rigid body again from its current members and fields. It is out of the Bullet world
// while shape, mass and flags change and goes back at the end, so Bullet files it by its new flags
// and pairs it afresh.
void PhysicsWorld::rebuildBody(Body& b) {
    auto& s = *b.state_;
    s.shapeDirty = false;
    auto& w = impl_->world;
    if (s.inWorld) {
        w.removeRigidBody(s.rigid.get());
        s.inWorld = false;
    }
    Object& bo = b.object();
    Pose bp = poseOf(bo);
    s.layer = bo.layer();
    for (Collider* c : s.members) {
        auto& p = *c->proxy_;
        p.lastScale = c->object().lossyScale();
        p.builtScale = p.lastScale;
        p.layer = c->object().layer();
        p.shape = c->buildShape(p.lastScale);
    }
    // Members that gave no shape are dropped before the count below picks how the body's shape is
    // put together.
    std::erase_if(s.members, [](Collider* c) { return !c->proxy_->shape; });
    btCollisionShape* shape = nullptr;
    s.direct = false;
    s.offset = Vec3(0);
    s.compound.reset();
    // A single collider on the body's own object is used without a compound. The rigid body then
    // sits at the collider's centre, and s.offset keeps the way back. With an offset of (0,1,0)
    // and a scale of 2, s.offset is (0,2,0), so an unrotated body at (5,0,0) has its rigid body at
    // (5,2,0), and writeBackPoses takes the 2 off again.
    if (s.members.size() == 1 && &s.members[0]->object() == &bo) {
        Collider* c = s.members[0];
        s.direct = true;
        s.offset = c->shapeOffset() * bo.lossyScale();
        shape = c->proxy_->shape.get();
        c->proxy_->childIndex = 0;
    } else if (!s.members.empty()) {
        s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.members.size()));
        glm::quat inv = glm::inverse(bp.q);
        for (size_t i = 0; i < s.members.size(); ++i) {
            Collider* c = s.members[i];
            Object& co = c->object();
            // Child poses are relative to the body object, so the inverse of its rotation is
            // applied to both the distance and the rotation. Here s.offset stays zero, and rigid
            // body and object share an origin.
            Vec3 rel = inv * (shapeOrigin(co, c->shapeOffset()) - bp.p);
            Quat relRot = inv * co.rotation();
            s.compound->addChildShape(btPose(rel, relRot), c->proxy_->shape.get());
            c->proxy_->childIndex = static_cast<int>(i);
            c->proxy_->lastPos = co.position();
            c->proxy_->lastRot = co.rotation();
        }
        shape = s.compound.get();
    } else {
        // A body without colliders still needs a shape to be in the world. The empty one is made
        // once and used again in later rebuilds.
        if (!s.empty) s.empty = std::make_unique<btEmptyShape>();
        shape = s.empty.get();
    }
    btRigidBody& rb = *s.rigid;
    rb.setCollisionShape(shape);
    s.kinematicInWorld = b.isKinematic;
    s.builtMass = b.mass;
    // Bullet takes a mass of zero to mean immovable, so a dynamic body gets at least 0.0001 even
    // if its mass field is 0.
    float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        // An empty shape has no extent to compute inertia from, so a tenth of the mass is used on
        // each axis: 0.2 for a mass of 2.
        if (s.members.empty())
            inertia = btVector3(mass, mass, mass) * 0.1f;
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
    // setMassProps marks a massless body static, so the flags are cleaned after it. A kinematic
    // body must not keep the static bit, or addRigidBody would leave it out of the list of
    // non-static bodies that this world's island, box and velocity code walks.
    int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setFlags(b.useGravity ? (rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                             : (rb.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    rb.setAngularFactor(
        btVector3(b.freezeRotationX ? 0.0f : 1.0f, b.freezeRotationY ? 0.0f : 1.0f, b.freezeRotationZ ? 0.0f : 1.0f));
    rb.setDamping(0, 0);  // drag is ours, see applyDrag
    rb.setSleepingThresholds(0.15f, 0.15f);
    // A body has one friction and one bounciness, and the first member provides both.
    if (!s.members.empty()) {
        rb.setFriction(s.members[0]->friction);
        rb.setRestitution(s.members[0]->bounciness);
    }
    btTransform t = btPose(bp.p + bp.q * s.offset, bp.q);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    s.lastPos = bp.p;
    s.lastRot = bp.q;
    w.addRigidBody(&rb, -1, -1);
    movingSetChanged(false);
    // Comes after addRigidBody, which assigns the world's gravity itself to dynamic bodies that
    // use it.
    rb.setGravity(b.useGravity ? bt(gravity_) : btVector3(0, 0, 0));
    // A body that was kinematic carries DISABLE_DEACTIVATION, and Bullet's ordinary activate does
    // not replace that state. It has to be forced back to active, or the body would never fall
    // asleep once dynamic.
    if (b.isKinematic)
        rb.forceActivationState(DISABLE_DEACTIVATION);
    else if (rb.getActivationState() == DISABLE_DEACTIVATION)
        rb.forceActivationState(ACTIVE_TAG);
    else
        rb.activate(true);
    s.inWorld = true;
    for (Joint* j : joints_) j->dirty_ = true;
}

// The order matters: binding colliders marks bodies dirty, rebuilding bodies marks joints dirty,
// and joints need finished bodies. Each stage therefore runs after the one that feeds it.
void PhysicsWorld::resolvePending() {
    if (!pending_.empty()) {
        // Swapped, not moved out: both lists keep their room, so a shell woken per shot (its
        // body left and rejoined) never grows one.
        resolving_.swap(pending_);
        for (Collider* c : resolving_) {
            c->proxy_->pending = false;
            // A collider can be unregistered while this list is being worked through, and its
            // proxy then names no collider. Colliders queued during the loop land in the other
            // list and wait for the next call.
            if (c->proxy_->collider) bindCollider(*c);
        }
        resolving_.clear();
    }
    for (Body* b : bodies_)
        if (b->state_->shapeDirty) rebuildBody(*b);
    for (Joint* j : joints_)
        if (j->dirty_) j->rebuild();
}

// Looks for a queued collider or a dirty body and does the full work at the first one found. A
// joint that is merely dirty does not start it; step calls resolvePending itself.
bool PhysicsWorld::ensureBuilt() {
    if (!pending_.empty())
        resolvePending();
    else
        for (Body* b : bodies_)
            if (b->state_->shapeDirty) {
                resolvePending();
                break;
            }
    return true;
}

// ------------------------------------------------------------------ poses

// Only what changed since the last sync is visited: the objects that reported a move, a new
// scale or layer, and the bodies they belong to. Fixed level geometry costs nothing until
// something moves it.
void PhysicsWorld::syncPoses() {
    changing_.swap(changed_);
    for (uint32_t slot : changing_) {
        Watched& w = watched_[slot];
        // Cleared before the object is handled, so that a change reported from here on queues it
        // again.
        w.queued = false;
        if (!w.object) continue;     // gone since it reported
        (void)w.object->position();  // clean again, so its next change is heard
        for (size_t i = 0; i < w.colliders.size(); ++i) syncCollider(*w.colliders[i]);
        // The flag keeps a body in the list once, even when its own object and several of its
        // colliders have all moved.
        if (w.body && !w.body->state_->toSync) {
            w.body->state_->toSync = true;
            bodiesToSync_.push_back(w.body);
        }
    }
    changing_.clear();
    // A new scale found above queues the collider again, so it gets its new shape within this same
    // sync.
    if (!pending_.empty()) resolvePending();

    // Fields written directly by game code take effect here; a few comparisons per body.
    for (Body* b : bodies_) {
        auto& s = *b->state_;
        if (!s.inWorld) continue;
        btRigidBody& rb = *s.rigid;
        // Mass and the kinematic switch affect inertia, flags and which colliders may be members,
        // so they need a full rebuild; gravity and frozen axes can be changed in place.
        if (b->isKinematic != s.kinematicInWorld || b->mass != s.builtMass) {
            rebuildBody(*b);
        } else {
            bool gravityOff = (rb.getFlags() & BT_DISABLE_WORLD_GRAVITY) != 0;
            if (gravityOff == b->useGravity) {
                // The field already holds the wanted value while the rigid body holds the old one.
                // The field is first turned back to match the rigid body, then the setter is given
                // the wanted value.
                b->useGravity = !b->useGravity;
                b->setUseGravity(!b->useGravity);
            }
            // A factor of 0 on an axis stands for frozen rotation, which is how the fields are
            // compared with what Bullet has.
            btVector3 f = rb.getAngularFactor();
            if ((f.x() == 0) != b->freezeRotationX || (f.y() == 0) != b->freezeRotationY ||
                (f.z() == 0) != b->freezeRotationZ)
                b->setFreezeRotation(b->freezeRotationX, b->freezeRotationY, b->freezeRotationZ);
        }
    }
    for (size_t i = 0; i < bodiesToSync_.size(); ++i) {
        Body* b = bodiesToSync_[i];
        b->state_->toSync = false;
        if (b->state_->inWorld) syncBody(*b);
    }
    bodiesToSync_.clear();
}

void PhysicsWorld::syncCollider(Collider& c) {
    auto& p = *c.proxy_;
    if (p.kind == CollisionProxy::Member && p.owner) {
        auto& s = *p.owner->state_;
        // A member has no pose of its own in Bullet, so its move is handed to the body, and
        // syncBody works out the child's new place.
        if (!s.toSync) {
            s.toSync = true;
            bodiesToSync_.push_back(p.owner);
        }
        return;
    }
    if (!p.inWorld || !p.object) return;
    auto& w = impl_->world;
    Object& o = c.object();
    Vec3 pos = o.position();
    Quat rot = o.rotation();
    if (o.layer() != p.layer) {
        p.layer = o.layer();
        refilter(p.object.get());
    }
    // Exact comparison is intended: the stored values were read from the same object, so any
    // difference is a real change. The Bullet pose is left alone if nothing differs.
    if (pos == p.lastPos && rot == p.lastRot && o.lossyScale() == p.builtScale) return;
    // Bullet's shape was built for one scale, so a new scale goes back through bindCollider, which
    // also takes up the new position.
    if (o.lossyScale() != p.builtScale) {
        colliderChanged(c);
        return;
    }
    p.lastPos = pos;
    p.lastRot = rot;
    p.object->setWorldTransform(btPose(shapeOrigin(o, c.shapeOffset()), rot));
    // A collider bound at step 10 and moved while the count is still 10 stays Fixed. Moved once
    // the count is 11, it becomes Moving.
    if (p.kind == CollisionProxy::Fixed && stepCount_ != p.boundAtStep) {
        // Level geometry that turns out to move (a lift, a door) becomes kinematic so it
        // pushes and wakes what rests on it. Being placed before the world has stepped with it
        // (a mine settling onto the ground as it starts) is not moving: made kinematic, it
        // would pair with every trigger around it, its own among them, for the whole level.
        p.kind = CollisionProxy::Moving;
        p.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        p.object->forceActivationState(DISABLE_DEACTIVATION);
        // Runs after the kind is changed, because classify reads it: the object is no longer fixed
        // and can now pair with triggers.
        refilter(p.object.get());
    }
    w.updateSingleAabb(p.object.get());
}

void PhysicsWorld::syncBody(Body& b) {
    auto& w = impl_->world;
    auto& s = *b.state_;
    btRigidBody& rb = *s.rigid;
    Object& o = b.object();
    if (o.layer() != s.layer) {
        s.layer = o.layer();
        refilter(s.rigid.get());
    }
    Pose bp = poseOf(o);
    // writeBackPoses stores the pose it has just given the object, so a difference here means that
    // something other than the simulation moved it.
    if (bp.p != s.lastPos || bp.q != s.lastRot) {
        btTransform t = btPose(bp.p + bp.q * s.offset, bp.q);
        rb.setWorldTransform(t);
        if (!s.kinematicInWorld) {
            // Moved by game code: a teleport that keeps the velocity.
            rb.setInterpolationWorldTransform(t);
            rb.activate(true);
        }
        w.updateSingleAabb(&rb);
        s.lastPos = bp.p;
        s.lastRot = bp.q;
    }
    // Without a compound there are no children with places of their own, and moving the rigid body
    // was enough.
    if (!s.compound) return;
    glm::quat inv = glm::inverse(bp.q);
    bool changed = false;
    for (size_t i = 0; i < s.members.size(); ++i) {
        Collider* c = s.members[i];
        Object& co = c->object();
        if (&co == &o) continue;
        auto& p = *c->proxy_;
        Vec3 pos = co.position();
        Quat rot = co.rotation();
        if (pos == p.lastPos && rot == p.lastRot) continue;
        p.lastPos = pos;
        p.lastRot = rot;
        Vec3 rel = inv * (shapeOrigin(co, c->shapeOffset()) - bp.p);
        // The last argument puts off recomputing the compound's bounds; that is done once below,
        // after all children have been moved.
        s.compound->updateChildTransform(static_cast<int>(i), btPose(rel, inv * rot), false);
        changed = true;
    }
    if (changed) {
        s.compound->recalculateLocalAabb();
        w.updateSingleAabb(&rb);
    }
}

void PhysicsWorld::writeBackPoses() {
    for (Body* b : bodies_) {
        auto& s = *b->state_;
        // Kinematic bodies are led by their objects, so nothing is read back from them. Sleeping
        // bodies have not moved, and skipping them keeps their objects from being reported as
        // changed.
        if (!s.inWorld || s.kinematicInWorld || !s.rigid->isActive()) continue;
        const btTransform& t = s.rigid->getWorldTransform();
        Quat q = glm::normalize(toQuat(t.getRotation()));
        // The reverse of rebuildBody, which placed the rigid body at the object's position plus
        // the rotated offset.
        Vec3 p = toVec(t.getOrigin()) - q * s.offset;
        Object& o = b->object();
        o.setPositionAndRotation(p, q);
        // Read back from the object instead of copying p and q, because the object may round them
        // when it stores them. syncBody compares exactly and would take the smallest difference
        // for a teleport.
        s.lastPos = o.position();
        s.lastRot = o.rotation();
    }
}

// Brings Bullet up to date between steps. Building comes first so that the pose sync finds the
// objects already in the world.
void PhysicsWorld::syncTransforms() {
    ensureBuilt();
    syncPoses();
}

void PhysicsWorld::worldShifted(Engine&, Vec3) {
    // The objects have moved already; bring every Bullet pose to them without treating the
    // jump as motion, so kinematic bodies get no velocity and queries this frame agree.
    resolvePending();
    auto& w = impl_->world;
    movingSetChanged(true);  // every box is set anew, the fixed ones included
    for (Collider* c : colliders_) {
        auto& p = *c->proxy_;
        if (!p.inWorld || !p.object) continue;
        Object& o = c->object();
        // With the new pose stored, the next sync sees no difference. Fixed geometry therefore
        // stays Fixed and dynamic bodies are not taken for teleported ones.
        p.lastPos = o.position();
        p.lastRot = o.rotation();
        btTransform t = btPose(shapeOrigin(o, c->shapeOffset()), p.lastRot);
        p.object->setWorldTransform(t);
        p.object->setInterpolationWorldTransform(t);
        w.updateSingleAabb(p.object.get());
    }
    for (Body* b : bodies_) {
        auto& s = *b->state_;
        if (!s.inWorld) continue;
        Pose bp = poseOf(b->object());
        btTransform t = btPose(bp.p + bp.q * s.offset, bp.q);
        s.rigid->setWorldTransform(t);
        s.rigid->setInterpolationWorldTransform(t);
        w.updateSingleAabb(s.rigid.get());
        s.lastPos = bp.p;
        s.lastRot = bp.q;
        for (Collider* c : s.members) {
            c->proxy_->lastPos = c->object().position();
            c->proxy_->lastRot = c->object().rotation();
        }
    }
}

void PhysicsWorld::movingSetChanged(bool fixedJoins) {
    movingLayersDirty_ = true;
    // A proxy given a new box joins the moving set and leaves it after two quiet steps; one
    // more for good measure.
    if (fixedJoins) fixedInMovingSetUntil_ = stepCount_ + 3;
}

// Returns the layers on which something other than fixed geometry may be found. The mask is kept
// until movingSetChanged marks it dirty; triggers and movers count as moving, and so does the
// layer of each registered body.
LayerMask PhysicsWorld::movingLayers() {
    if (stepCount_ < fixedInMovingSetUntil_) return kAllLayers;
    if (movingLayersDirty_) {
        movingLayersDirty_ = false;
        movingLayers_ = 0;
        for (Collider* c : colliders_) {
            const auto& p = *c->proxy_;
            if (p.kind != CollisionProxy::Fixed && p.kind != CollisionProxy::Unbound)
                movingLayers_ |= layerBit(p.layer);
        }
        for (Body* b : bodies_) movingLayers_ |= layerBit(b->state_->layer);
    }
    return movingLayers_;
}

void PhysicsWorld::placeMover(CharacterMover& m, Vec3 position) {
    auto& p = *m.proxy_;
    Object& o = m.object();
    // Not bound yet: only the object moves, and bindCollider will read its position later.
    if (!p.inWorld || !p.object) {
        o.setPosition(position);
        return;
    }
    // Its Bullet pose is set right here, so the object need not queue for the next sync as
    // well, unless a body or another collider on it has to follow.
    placing_ = p.sole ? &o : nullptr;
    o.setPosition(position);
    placing_ = nullptr;
    // Stored so that a sync which does visit this collider finds nothing left to do.
    p.lastPos = o.position();
    p.lastRot = o.rotation();
    const btTransform t = btPose(shapeOrigin(o, m.shapeOffset()), p.lastRot);
    p.object->setWorldTransform(t);
    // Bullet's box for the capsule (its own sum, grown by the contact threshold as Bullet's box
    // update does) from the sizes the mover keeps, without reading the shape.
    const btScalar r = m.shapeRadius_;
    // The box of a turned capsule comes from the absolute rotation matrix. Upright, a radius of
    // 0.4 and a half height of 0.5 give half sizes (0.4, 0.9, 0.4); tipped a quarter turn about x,
    // the 0.9 moves to z.
    const btVector3 half(r, r + m.shapeHalfHeight_, r);
    const btMatrix3x3 basis = t.getBasis().absolute();
    const btVector3 extent = half.dot3(basis[0], basis[1], basis[2]);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    const btVector3 mn = (t.getOrigin() - extent) - threshold, mx = (t.getOrigin() + extent) + threshold;
    impl_->broadphase.setAabb(p.object->getBroadphaseHandle(), mn, mx, &impl_->dispatcher);
}

void PhysicsWorld::applyDrag(float dt) {
    for (Body* b : bodies_) {
        auto& s = *b->state_;
        if (!s.inWorld || s.kinematicInWorld || !s.rigid->isActive()) continue;
        // The factor stops at zero so that strong drag halts a body and does not reverse it. With
        // a step of 0.02, a drag of 10 leaves 0.8 of the speed, while a drag of 100 would give -1
        // and is held at 0.
        if (b->drag > 0) s.rigid->setLinearVelocity(s.rigid->getLinearVelocity() * std::max(0.0f, 1.0f - b->drag * dt));
        if (b->angularDrag > 0)
            s.rigid->setAngularVelocity(s.rigid->getAngularVelocity() * std::max(0.0f, 1.0f - b->angularDrag * dt));
    }
}

// ------------------------------------------------------------------ stepping

void PhysicsWorld::fixedStep(Engine&, float dt) { step(dt); }

// Structure and poses go into Bullet first, then joints and drag act on the up-to-date bodies,
// then the world steps. Poses are written back before events are delivered, so callbacks see
// objects where the step left them.
void PhysicsWorld::step(float dt) {
    if (dt <= 0) return;
    resolvePending();
    syncPoses();
    // Walked by index, so the loop stays valid if the list of joints grows during a call.
    for (size_t i = 0; i < joints_.size(); ++i) joints_[i]->preStep(dt);
    applyDrag(dt);
    // With zero substeps Bullet advances by exactly dt in one go and keeps no leftover time of its
    // own.
    impl_->world.stepSimulation(dt, 0);
    // Counted before the callbacks run, so a collider bound from here on has not been stepped with
    // until the next step is done.
    ++stepCount_;
    writeBackPoses();
    collectPairs();
    deliverEvents();
}

}  // namespace sl
