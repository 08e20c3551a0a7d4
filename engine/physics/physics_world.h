// The physics service and loop system: owns the Bullet world, keeps it in step with the scene
// (bodies, colliders, layers, world shifts), steps it on each fixed step, delivers trigger and
// contact callbacks afterwards, and answers ray, sweep and overlap queries.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class btDiscreteDynamicsWorld;

namespace sl {

class Collider;
class Body;
class Joint;
class CharacterMover;
struct CollisionProxy;
struct BodyState;
struct MemberRecord;

class PhysicsWorld final : public System, public ObjectWatcher {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* of(Engine& engine) { return engine.service<PhysicsWorld>(); }

    // --- settings ---
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    // Whether queries see triggers when they pass QueryTriggers::UseWorldDefault.
    bool queriesHitTriggers = true;
    // Colliders on layers a and b pass through each other (and ignore each other's triggers).
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersCollide(int a, int b) const;
    // Layers that collide with `layer`.
    LayerMask collisionMask(int layer) const { return matrix_[layer & 31]; }

    // --- queries (see the scene as of the last step or world shift, or syncTransforms) ---
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                                      LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    // Segment from `from` to `to`.
    std::optional<RaycastHit> linecast(Vec3 from, Vec3 to, LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    // Every hit along the ray, nearest first. The out-parameter form reuses its storage.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = INFINITY,
                                       LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    void raycastAll(std::vector<RaycastHit>& out, Vec3 origin, Vec3 direction, float maxDistance,
                    LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = INFINITY,
                                         LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    // A capsule through the centres of its two end spheres, swept along `direction`.
    std::optional<RaycastHit> capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction,
                                          float maxDistance = INFINITY, LayerMask mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    // Every collider touching the volume, once each. The out-parameter forms clear `out` and
    // reuse its storage, so a query made every step allocates nothing once it has grown.
    void overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius, LayerMask mask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    void overlapCapsule(std::vector<Collider*>& out, Vec3 point1, Vec3 point2, float radius,
                        LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    std::vector<Collider*> overlapCapsule(Vec3 point1, Vec3 point2, float radius, LayerMask mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    bool checkSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::UseWorldDefault);
    bool checkCapsule(Vec3 point1, Vec3 point2, float radius, LayerMask mask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::UseWorldDefault);

    // Pushes object poses into the physics world now (the step does this on its own).
    void syncTransforms();
    // Steps the simulation once, as the fixed step does (tests and tools).
    void step(float dt);

    // --- System ---
    int priority() const override { return -100; }
    void fixedStep(Engine& engine, float dt) override;
    void worldShifted(Engine& engine, Vec3 delta) override;
    // --- ObjectWatcher: objects with colliders or bodies report their changes ---
    void objectChanged(Object& o) override;

    // Figures for benchmarks and the debug overlay.
    size_t bodyCount() const { return bodies_.size(); }
    size_t colliderCount() const { return colliders_.size(); }
    size_t activePairCount() const { return pairs_.size(); }
    // The Bullet world itself, for benchmarks that compare against raw Bullet.
    btDiscreteDynamicsWorld* native() const;

    // --- used by the components ---
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(Body& b);
    void removeBody(Body& b);
    void bodyChanged(Body& b);  // mass, kinematic flag, gravity, locks
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    // Sweeps a mover's capsule; excludes the mover itself and anything its layer ignores.
    struct SweepResult {
        Collider* collider = nullptr;
        Vec3 point{0}, normal{0};
        float distance = 0;
    };
    bool sweepMover(const CharacterMover& m, Vec3 from, Vec3 dir, float dist, SweepResult& out);
    // The sweeps of one move all lie in a box around it: what the broadphase has there is
    // gathered once and each sweep tests only that. Nothing may move between begin and end.
    void beginMoverSweeps(const CharacterMover& m, Vec3 min, Vec3 max);
    void endMoverSweeps();
    // A ray with the same filter as sweepMover.
    bool rayMover(const CharacterMover& m, Vec3 from, Vec3 dir, float dist, SweepResult& out);
    // Puts the mover's object at `position` and its capsule with it.
    void placeMover(CharacterMover& m, Vec3 position);
    // The collider a Bullet hit resolves to, or null when the layer or trigger filter says no.
    Collider* resolve(const void* btObject, int childIndex, LayerMask mask, bool triggers) const;
    bool ensureBuilt();

private:
    struct Impl;
    struct Pair {
        Handle a, b;  // collider handles, a.index < b.index
        bool trigger = false;
        uint32_t seenStep = 0;
    };
    enum class EventType : uint8_t { TriggerEnter, TriggerStay, TriggerExit, ContactEnter, ContactStay, ContactExit };
    struct Event {
        EventType type;
        Handle a, b;
        Contact contactA;  // as seen from a (b's collider is the "other")
    };

    void resolvePending();
    void bindCollider(Collider& c);
    void unbindCollider(Collider& c);
    void rebuildBody(Body& b);
    void syncPoses();
    void syncCollider(Collider& c);
    void syncBody(Body& b);
    void watch(Object& o, Collider* c, Body* b);
    void unwatch(Object& o, Collider* c, Body* b);
    void collectColliders(const Object& root, std::vector<Collider*>& out);
    void writeBackPoses();
    void collectPairs();
    void deliverEvents();
    void dropPairsOf(Collider& c, bool notify);
    void deliverPair(EventType type, Collider& a, Collider& b, const Contact* contactA);
    void refilter(void* btObject);
    bool triggersFor(QueryTriggers t) const {
        return t == QueryTriggers::UseWorldDefault ? queriesHitTriggers : t == QueryTriggers::Collide;
    }
    void applyDrag(float dt);

    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    LayerMask matrix_[32];
    std::vector<Collider*> colliders_;
    std::vector<Collider*> pending_, resolving_;
    std::vector<Body*> bodies_;
    std::vector<Joint*> joints_;
    // What each watched object carries, in a slot the object itself names (its watch slot),
    // and the slots whose objects changed since the last sync. Pooled effects and bodies leave
    // and rejoin the world all fight long: a slot given up is kept, lists and all, for the next
    // object, so rejoining neither searches nor allocates.
    struct Watched {
        Object* object = nullptr;  // null: a free slot
        std::vector<Collider*> colliders;
        Body* body = nullptr;
        bool queued = false;  // in changed_ (a freed slot stays there until the next sync)
    };
    Watched* watchedOf(const Object& o) {
        return o.watcher() == this && o.watchSlot() < watched_.size() ? &watched_[o.watchSlot()] : nullptr;
    }
    std::vector<Watched> watched_;
    std::vector<uint32_t> freeWatched_;
    static void markSole(const Watched& w);
    const Object* placing_ = nullptr;  // a mover's object being placed by the mover itself
    std::vector<Collider*> scratchColliders_;
    std::vector<uint32_t> changed_, changing_;
    std::vector<Body*> bodiesToSync_;
    // The move in progress and what lies around it.
    const CharacterMover* gatherFor_ = nullptr;
    Vec3 gatherMin_{0}, gatherMax_{0};
    // A member of the broadphase near the move: its record and box in the broadphase's indexes.
    struct Gathered {
        const MemberRecord* record;
        const float* mn;
        const float* mx;
    };
    std::vector<Gathered> gathered_;
    using PairMap = std::unordered_map<uint64_t, Pair>;
    PairMap pairs_;
    // Entries of ended contacts, reused for the next ones; and the lists a collider leaving
    // collects its contacts in, one per nesting depth.
    std::vector<PairMap::node_type> sparePairs_;
    std::deque<std::vector<Pair>> dropLists_;
    size_t dropDepth_ = 0;
    PairMap::iterator retirePair(PairMap::iterator it);
    std::vector<Event> events_;
    uint32_t stepCount_ = 0;
    // What a ray must look at in the broadphase's set of moving proxies (Bullet keeps what has
    // not moved for a couple of steps in a second, fixed set). Soldiers crowding a waypoint fill
    // the moving set, and a ray that cannot hit any of them need not walk it.
    LayerMask movingLayers();
    void movingSetChanged(bool fixedJoins);
    LayerMask movingLayers_ = kAllLayers;
    bool movingLayersDirty_ = true;
    uint32_t fixedInMovingSetUntil_ = 0;  // level geometry added or moved sits there until this step
    bool delivering_ = false;
};

// Creates the physics world and hooks it into the engine (service and fixed-step system).
PhysicsWorld& installPhysics(Engine& engine);
// The running engine's physics world, or null when none is installed.
PhysicsWorld* physics();
// Registers the physics component classes for scene files.
void registerPhysicsComponents();

}  // namespace sl
