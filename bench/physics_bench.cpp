// Physics speed: rays through the engine against the same rays straight into Bullet (the
// engine's overhead), capsule casts, fixed steps of busy levels, and patrols of soldiers that
// walk and look (moves and rays timed apart).
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace sl {
namespace {

// Directions are stored at unit length and each case supplies its own distance, so one set of rays
// serves both the 50 m ray casts and the much shorter capsule casts.
struct Ray {
    Vec3 origin, dir;
};

// 2,000 boxes scattered over a 200 m square, and 1,024 fixed 50 m rays through them.
struct BoxLevel {
    Engine engine;
    // Members initialise in declaration order, so the engine is complete before installPhysics
    // receives it. Keep engine above this line.
    PhysicsWorld& world = installPhysics(engine);
    std::vector<Ray> rays;

    BoxLevel() {
        // The fixed seed gives the same boxes and rays on each run with a given standard library.
        // The draws share one generator, so adding or reordering a draw changes everything
        // generated after it.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-100, 100), size(0.5f, 4), height(0, 6);
        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {220, 1, 220};
        for (int i = 0; i < 2000; ++i) {
            Object* o = engine.createObject("Box");
            o->setPosition({pos(rng), height(rng), pos(rng)});
            // The position range is reused for the yaw: -100 to 100 times 1.8 gives -180 to 180
            // degrees.
            o->setEuler({0, pos(rng) * 1.8f, 0});
            // Boxes are spread evenly over layers 0 to 3, 500 on each.
            o->setLayer(i % 4);
            o->addComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
        }
        // The pitch is the y part before normalising, so more rays lean down than up. At -0.2 a
        // ray from 1.6 m reaches the floor, whose top is y = 0, after 8 m along the ground unless
        // a box stops it.
        std::uniform_real_distribution<float> angle(0, 2 * kPi), pitch(-0.2f, 0.1f);
        for (int i = 0; i < 1024; ++i) {
            float a = angle(rng);
            rays.push_back({{pos(rng), 1.6f, pos(rng)}, glm::normalize(Vec3(std::cos(a), pitch(rng), std::sin(a)))});
        }
        // The cases using this level query it without running a frame, so the poses set above are
        // passed to the physics world here.
        world.syncTransforms();
    }
};

// Built on the first call and then shared by the engine, Bullet and capsule cases, so all three
// query the same boxes. Each case calls it before its timing loop, which keeps the construction
// out of the measurement.
BoxLevel& level() {
    static BoxLevel l;
    return l;
}

constexpr float kRayLength = 50;

void BM_RaysEngine(benchmark::State& state) {
    BoxLevel& l = level();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index because 1,024 is a power of two: 1023 is followed by 0. Another
        // ray count needs another mask, and a count that is not a power of two needs a modulo.
        const Ray& r = l.rays[i++ & 1023];
        auto h = l.world.raycast(r.origin, r.dir, kRayLength, kAllLayers, QueryTriggers::Ignore);
        hits += h.has_value();
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // Compare this with the rate from BM_RaysBullet: a clear gap means the two cases are not doing
    // the same work. Small differences can come from runs that end partway through the 1,024 rays.
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaysEngine);

void BM_RaysBullet(benchmark::State& state) {
    BoxLevel& l = level();
    // This is the Bullet world inside the engine's own, so both ray cases search the same shapes
    // and broadphase.
    btDiscreteDynamicsWorld* w = l.world.native();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = l.rays[i++ & 1023];
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet takes two end points instead of a direction and a length. This conversion is
        // inside the timed loop and counts towards the Bullet figure.
        Vec3 e = r.origin + r.dir * kRayLength;
        btVector3 to(e.x, e.y, e.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // Bullet checks the object's group against the callback's mask and the callback's group
        // against the object's mask. Setting all bits in both stops the callback's side from
        // filtering out a layer, to match kAllLayers in the engine case.
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = -1;
        w->rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaysBullet);

// The player's forward probe: a short capsule cast, 0.4 m.
void BM_CapsuleCasts(benchmark::State& state) {
    BoxLevel& l = level();
    size_t i = 0;
    // The argument is in tenths of a metre, since benchmark arguments are integers: 4 gives 0.4 m
    // and 100 gives 10 m.
    const float dist = static_cast<float>(state.range(0)) / 10.0f;
    for (auto _ : state) {
        const Ray& r = l.rays[i++ & 1023];
        // The cast is level, so the pitch is dropped and the rest normalised again. The horizontal
        // part cannot be zero, because it comes from the cosine and sine of one angle.
        Vec3 d = glm::normalize(Vec3(r.dir.x, 0, r.dir.z));
        auto h = l.world.capsuleCast(r.origin - Vec3(0, 0.5f, 0), r.origin + Vec3(0, 0.5f, 0), 0.25f, d, dist);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CapsuleCasts)->Arg(4)->Arg(100);

// Walks its mover round a circle, one simpleMove per fixed step.
class CircleWalker : public Component {
    SL_COMPONENT(CircleWalker)
public:
    static void describe(Describe<CircleWalker>&) {}
    float phase = 0;
    // Must be set before the first fixed step, because fixedUpdate uses it directly.
    CharacterMover* mover = nullptr;
    void fixedUpdate() override {
        // With steps of 0.02 s, a speed of 3 m/s covers 0.06 m while the heading turns 0.02
        // radians, so an unobstructed path is a circle of 3 m radius that closes after about 314
        // steps.
        phase += 0.02f;
        mover->simpleMove(Vec3(std::cos(phase), 0, std::sin(phase)) * 3.0f);
    }
};

void BM_FixedStep50Movers200Sleeping(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    Object* ground = engine.createObject("Ground");
    ground->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {300, 1, 300};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-100, 100);
    std::vector<Body*> bodies;
    for (int i = 0; i < 200; ++i) {
        Object* o = engine.createObject("Crate");
        o->setPosition({pos(rng), 0.5f, pos(rng)});
        o->addComponent<BoxCollider>();
        bodies.push_back(o->addComponent<Body>());
    }
    for (int i = 0; i < 50; ++i) {
        Object* o = engine.createObject("Enemy");
        o->setLayer(13);
        o->setPosition({pos(rng), 1.05f, pos(rng)});
        auto* m = o->addComponent<CharacterMover>();
        auto* w = o->addComponent<CircleWalker>();
        w->mover = m;
        // The phase is an angle in radians, so the walkers set off in different directions instead
        // of moving in step.
        w->phase = static_cast<float>(i);
    }
    engine.runFrames(200, 0.02);  // let the crates settle and sleep
    int asleep = 0;
    // Counted before timing starts, so the counter tells how many of the 200 crates were asleep at
    // the outset, not how many stayed asleep.
    for (Body* b : bodies) asleep += b->isSleeping();
    for (auto _ : state) engine.frame(0.02);
    state.counters["asleep"] = asleep;
    state.counters["pairs"] = static_cast<double>(world.activePairCount());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FixedStep50Movers200Sleeping)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------------ patrols

// Soldiers on patrol: N capsules walking a ring of 8 shared waypoints among 400 boxes on a
// 200 m floor, each looking at the centre, probing the ground and probing ahead every step.
// The driver times the moves and the rays apart; the rest of a step is the physics step.
constexpr LayerMask kPatrolRays = ~layerBit(13);  // the soldiers' own layer is not in the way
constexpr float kPatrolSpeed = 4.0f;
constexpr Vec3 kLookTarget{0, 1.5f, 0};

// Plain data with no engine objects, so the engine patrol and the raw Bullet world can both be
// built from the same layout.
struct PatrolLevel {
    std::vector<Vec3> waypoints;
    struct Box {
        Vec3 pos, size;
        float yaw;
    };
    std::vector<Box> boxes;
    std::vector<Vec3> starts;

    explicit PatrolLevel(int movers) {
        // Boxes are drawn before start points, so the 400 boxes do not depend on the number of
        // movers. The starts continue one sequence: the first 16 of a 64-soldier patrol are those
        // of the 16-soldier patrol.
        std::mt19937 rng(11);
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * 2 * kPi / 8;
            // The waypoints lie 45 degrees apart on a circle of 60 m radius, which puts neighbours
            // about 46 m from each other.
            waypoints.push_back({std::cos(a) * 60, 0, std::sin(a) * 60});
        }
        // The largest footprint is 6 by 6 m, with a half diagonal of 4.24 m. Centres within 95 m
        // therefore keep each box, at any yaw, inside the floor's 100 m half width.
        std::uniform_real_distribution<float> pos(-95, 95), side(1, 6), yaw(0, 360);
        auto nearWaypoint = [&](Vec3 p, float r) {
            for (Vec3 w : waypoints)
                if (glm::length(Vec2(p.x - w.x, p.z - w.z)) < r) return true;
            return false;
        };
        while (boxes.size() < 400) {
            Box b{{pos(rng), 1.5f, pos(rng)}, {side(rng), 3, side(rng)}, yaw(rng)};
            // Rejected boxes are drawn again until 400 are accepted. With the 6 m limit and a half
            // diagonal of at most 4.24 m, at least 1.7 m around each waypoint stays open, more
            // than the 1.5 m at which a soldier counts as arrived.
            if (!nearWaypoint(b.pos, 6)) boxes.push_back(b);
        }
        // Start points clear of every box (its footprint's circle plus the capsule).
        while (static_cast<int>(starts.size()) < movers) {
            Vec3 p{pos(rng), 0.95f, pos(rng)};
            // The circle around the footprint holds for any yaw. A 6 by 4 m box has a diagonal of
            // 7.21 m, so a start must be at least 3.61 + 0.6 = 4.21 m from its centre.
            bool clear = true;
            for (const Box& b : boxes)
                if (glm::length(Vec2(p.x - b.pos.x, p.z - b.pos.z)) <
                    glm::length(Vec2(b.size.x, b.size.z)) * 0.5f + 0.6f)
                    clear = false;
            if (clear) starts.push_back(p);
        }
    }
};

using Clock = std::chrono::steady_clock;

// One component drives all soldiers, so three clock readings per step split the time into moves
// and rays without timing each call. Its waypoints, world and soldiers must be filled in before
// the first fixed step.
class PatrolDriver : public Component {
    SL_COMPONENT(PatrolDriver)
public:
    static void describe(Describe<PatrolDriver>&) {}
    struct Soldier {
        CharacterMover* mover;
        size_t next;
        Vec3 heading{1, 0, 0};
    };
    std::vector<Soldier> soldiers;
    const std::vector<Vec3>* waypoints = nullptr;
    PhysicsWorld* world = nullptr;
    // Running totals over all steps, as are the counts below; readers divide them by steps to get
    // averages.
    double moveSeconds = 0, raySeconds = 0;
    int64_t steps = 0, rayHits = 0;

    void fixedUpdate() override {
        auto t0 = Clock::now();
        for (Soldier& s : soldiers) {
            Vec3 p = s.mover->object().position();
            Vec3 to = (*waypoints)[s.next] - p;
            to.y = 0;
            // On arrival only the index moves on, with 7 followed by 0. The vector was taken
            // before that, so this step still heads for the old waypoint and the turn comes on the
            // next one.
            if (glm::length(to) < 1.5f) s.next = (s.next + 1) % waypoints->size();
            // A soldier exactly over its waypoint gives a zero vector here, which a plain
            // normalise would divide by zero.
            s.heading = normalizeSafe(to);
            s.mover->simpleMove(s.heading * kPatrolSpeed);
        }
        auto t1 = Clock::now();
        // The rays get a loop of their own so that they can be timed apart. They start only after
        // every soldier has been moved.
        for (Soldier& s : soldiers) {
            Vec3 p = s.mover->object().position();
            rayHits +=
                world->linecast(p + Vec3(0, 0.6f, 0), kLookTarget, kPatrolRays, QueryTriggers::Ignore).has_value();
            rayHits += world->raycast(p, Vec3(0, -1, 0), 2.0f, kPatrolRays, QueryTriggers::Ignore).has_value();
            rayHits += world->raycast(p, s.heading, 3.0f, kPatrolRays, QueryTriggers::Ignore).has_value();
        }
        auto t2 = Clock::now();
        moveSeconds += std::chrono::duration<double>(t1 - t0).count();
        raySeconds += std::chrono::duration<double>(t2 - t1).count();
        ++steps;
    }
};

// The level is declared first because the driver keeps a pointer to its waypoints. Members are
// destroyed in reverse order, so the engine goes before the data its component points to.
struct Patrol {
    PatrolLevel level;
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    PatrolDriver* driver = nullptr;

    explicit Patrol(int movers) : level(movers) {
        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {200, 1, 200};
        for (const PatrolLevel::Box& b : level.boxes) {
            Object* o = engine.createObject("Box");
            o->setPosition(b.pos);
            o->setEuler({0, b.yaw, 0});
            o->addComponent<BoxCollider>()->size = b.size;
        }
        driver = engine.createObject("Patrols")->addComponent<PatrolDriver>();
        driver->waypoints = &level.waypoints;
        driver->world = &world;
        for (size_t i = 0; i < level.starts.size(); ++i) {
            Object* o = engine.createObject("Soldier");
            o->setLayer(13);
            o->setPosition(level.starts[i]);
            auto* m = o->addComponent<CharacterMover>();
            m->setSize(0.4f, 1.8f);
            // Soldiers are dealt round the waypoints in turn, so soldier 10 heads for waypoint 2
            // first. The 8 must not exceed the number of waypoints built by PatrolLevel.
            driver->soldiers.push_back({m, i % 8});
        }
        engine.runFrames(50, 0.02);  // everyone on the ground and walking
        // The warm-up frames ran through the same driver, so its totals are cleared to keep them
        // out of the reported averages.
        driver->moveSeconds = driver->raySeconds = 0;
        driver->steps = driver->rayHits = 0;
    }
};

// GrowthReporter in bench/main.cpp picks out these runs by the exact name BM_Patrol and reads the
// soldier count from the first argument.
void BM_Patrol(benchmark::State& state) {
    Patrol p(static_cast<int>(state.range(0)));
    for (auto _ : state) p.engine.frame(0.02);
    // The driver's own step count is the divisor, so the averages hold even if frames and fixed
    // steps do not pair up. The lower bound of 1 avoids a division by zero.
    const double steps = static_cast<double>(std::max<int64_t>(p.driver->steps, 1));
    // GrowthReporter looks up move_us and ray_us by name. A renamed counter would read as 0 there
    // and its growth would print as nan.
    state.counters["move_us"] = p.driver->moveSeconds * 1e6 / steps;
    state.counters["ray_us"] = p.driver->raySeconds * 1e6 / steps;
    // Each soldier casts three rays per step, so 300 steps with 16 soldiers make 14,400 rays. A
    // change to the number of rays in PatrolDriver must be repeated here.
    state.counters["hitRate"] =
        static_cast<double>(p.driver->rayHits) / (steps * 3 * static_cast<double>(state.range(0)));
    // Soldiers held up by the crowd at a waypoint (under half their speed on the last step):
    // what makes a bigger patrol cost more per soldier.
    double jammed = 0;
    for (const auto& s : p.driver->soldiers) {
        Vec3 v = s.mover->velocity();
        jammed += glm::length(Vec2(v.x, v.z)) < kPatrolSpeed * 0.5f;
    }
    state.counters["jammed"] = jammed / static_cast<double>(p.driver->soldiers.size());
    state.SetItemsProcessed(p.driver->steps);
}
// A fixed number of steps, so every build walks the same patrols (crowds form as they go).
BENCHMARK(BM_Patrol)->Arg(16)->Arg(64)->Arg(256)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same three rays per soldier, frozen where the patrol left them: through the engine, and
// through raw Bullet on a bare world of the same floor and boxes (the floor the engine's
// queries are measured on).
struct PatrolRays {
    // Parallel arrays: index i in both belongs to the same soldier.
    std::vector<Vec3> from, heading;
};

// Builds a patrol, walks it 100 frames beyond its 50 warm-up frames, and copies out positions and
// headings. The patrol is gone on return, so the result holds values and no pointers into it.
PatrolRays patrolSnapshot(int movers) {
    Patrol p(movers);
    p.engine.runFrames(100, 0.02);
    PatrolRays r;
    for (auto& s : p.driver->soldiers) {
        r.from.push_back(s.mover->object().position());
        r.heading.push_back(s.heading);
    }
    return r;
}

void BM_PatrolRaysEngine(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PatrolRays rays = patrolSnapshot(n);
    // These soldiers have walked only the warm-up, so they need not stand where the rays start.
    // That does not affect the hits, because kPatrolRays leaves out their layer.
    Patrol p(n);
    int64_t hits = 0;
    for (auto _ : state)
        for (size_t i = 0; i < rays.from.size(); ++i) {
            Vec3 o = rays.from[i];
            hits += p.world.linecast(o + Vec3(0, 0.6f, 0), kLookTarget, kPatrolRays, QueryTriggers::Ignore).has_value();
            hits += p.world.raycast(o, Vec3(0, -1, 0), 2.0f, kPatrolRays, QueryTriggers::Ignore).has_value();
            hits += p.world.raycast(o, rays.heading[i], 3.0f, kPatrolRays, QueryTriggers::Ignore).has_value();
        }
    // Hits per pass over all soldiers, at most three each, so 48 for 16 soldiers. It should be
    // read next to the same counter in BM_PatrolRaysBullet.
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PatrolRaysEngine)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_PatrolRaysBullet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PatrolRays rays = patrolSnapshot(n);
    // The same mover count and seed reproduce the boxes of the engine case. The start points it
    // also generates are not used here.
    PatrolLevel level(n);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto add = [&](Vec3 pos, Vec3 size, float yaw) {
        // Bullet's box shape takes half extents, so the 200 by 1 by 200 floor becomes 100 by 0.5
        // by 100.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        objects.push_back(std::make_unique<btCollisionObject>());
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(pos.x, pos.y, pos.z));
        // The yaw is stored in degrees, while Bullet's quaternion takes radians.
        t.setRotation(btQuaternion(btVector3(0, 1, 0), yaw * kDeg2Rad));
        objects.back()->setWorldTransform(t);
        objects.back()->setCollisionShape(shapes.back().get());
        world.addCollisionObject(objects.back().get());
    };
    add({0, -0.5f, 0}, {200, 1, 200}, 0);
    for (const PatrolLevel::Box& b : level.boxes) add(b.pos, b.size, b.yaw);
    world.updateAabbs();
    // This world holds just the floor and the boxes, added with Bullet's default filter, which the
    // callback's defaults accept. No layer mask is needed to leave soldiers out.
    auto ray = [&](Vec3 a, Vec3 b) {
        btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        return cb.hasHit();
    };
    int64_t hits = 0;
    for (auto _ : state)
        for (size_t i = 0; i < rays.from.size(); ++i) {
            Vec3 o = rays.from[i];
            hits += ray(o + Vec3(0, 0.6f, 0), kLookTarget);
            // End points stand in for the engine case's lengths: 2 m down here and 3 m ahead
            // below.
            hits += ray(o, o + Vec3(0, -2, 0));
            hits += ray(o, o + rays.heading[i] * 3.0f);
        }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PatrolRaysBullet)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// A big level at rest: 2,000 fixed boxes and 50 soldiers walking circles. What a step costs
// should follow the 50 that move, not the 2,000 that stand still; "sync_us" is the physics
// world's own share of the step (pose sync, Bullet's step, pairs and callbacks).
class TimedPhysics final : public System {
public:
    PhysicsWorld* world = nullptr;
    double seconds = 0;
    int64_t steps = 0;
    int priority() const override { return -99; }
    void fixedStep(Engine&, float dt) override {
        auto t0 = Clock::now();
        world->step(dt);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++steps;
    }
};

void BM_FixedStep2000Boxes50Movers(benchmark::State& state) {
    PhysicsWorld world;  // stepped by TimedPhysics so its share can be timed on its own
    TimedPhysics timed;
    timed.world = &world;
    Engine engine;  // goes first, while the world its colliders leave is still there
    // The world lives on this function's stack, so the shared pointer gets a deleter that does
    // nothing. The default one would try to free a local variable.
    engine.setService<PhysicsWorld>(std::shared_ptr<PhysicsWorld>(&world, [](PhysicsWorld*) {}));
    engine.addSystem(&timed);
    Object* ground = engine.createObject("Ground");
    ground->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {300, 1, 300};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-140, 140), size(0.5f, 4), yaw(0, 360);
    for (int i = 0; i < 2000; ++i) {
        Object* o = engine.createObject("Box");
        o->setPosition({pos(rng), 1.5f, pos(rng)});
        o->setEuler({0, yaw(rng), 0});
        o->addComponent<BoxCollider>()->size = {size(rng), 3, size(rng)};
    }
    for (int i = 0; i < 50; ++i) {
        Object* o = engine.createObject("Enemy");
        o->setLayer(13);
        // Walkers start at 5 m, above the box tops at 3 m, so their start points need no check
        // against the boxes as in PatrolLevel.
        o->setPosition({pos(rng), 5.0f, pos(rng)});
        auto* m = o->addComponent<CharacterMover>();
        m->setSize(0.4f, 1.8f);
        auto* w = o->addComponent<CircleWalker>();
        w->mover = m;
        w->phase = static_cast<float>(i);
    }
    engine.runFrames(100, 0.02);
    // Drops the 100 warm-up frames from the total, so the average below covers the timed frames
    // alone.
    timed.seconds = 0;
    timed.steps = 0;
    for (auto _ : state) engine.frame(0.02);
    state.counters["physics_us"] = timed.seconds * 1e6 / static_cast<double>(std::max<int64_t>(timed.steps, 1));
    state.SetItemsProcessed(timed.steps);
}
BENCHMARK(BM_FixedStep2000Boxes50Movers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
