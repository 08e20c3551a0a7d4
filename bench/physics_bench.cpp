// Physics speed: rays through the engine against the same rays straight into Bullet (the
// engine's overhead), capsule casts, and one fixed step of a busy level.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <random>
#include <vector>

namespace sl {
namespace {

struct Ray {
    Vec3 origin, dir;
};

// 2,000 boxes scattered over a 200 m square, and 1,024 fixed 50 m rays through them.
struct BoxLevel {
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    std::vector<Ray> rays;

    BoxLevel() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-100, 100), size(0.5f, 4), height(0, 6);
        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {220, 1, 220};
        for (int i = 0; i < 2000; ++i) {
            Object* o = engine.createObject("Box");
            o->setPosition({pos(rng), height(rng), pos(rng)});
            o->setEuler({0, pos(rng) * 1.8f, 0});
            o->setLayer(i % 4);
            o->addComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
        }
        std::uniform_real_distribution<float> angle(0, 2 * kPi), pitch(-0.2f, 0.1f);
        for (int i = 0; i < 1024; ++i) {
            float a = angle(rng);
            rays.push_back({{pos(rng), 1.6f, pos(rng)}, glm::normalize(Vec3(std::cos(a), pitch(rng), std::sin(a)))});
        }
        world.syncTransforms();
    }
};

BoxLevel& level() {
    static BoxLevel l;
    return l;
}

constexpr float kRayLength = 50;

void BM_RaysEngine(benchmark::State& state) {
    BoxLevel& l = level();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = l.rays[i++ & 1023];
        auto h = l.world.raycast(r.origin, r.dir, kRayLength, kAllLayers, QueryTriggers::Ignore);
        hits += h.has_value();
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaysEngine);

void BM_RaysBullet(benchmark::State& state) {
    BoxLevel& l = level();
    btDiscreteDynamicsWorld* w = l.world.native();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = l.rays[i++ & 1023];
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        Vec3 e = r.origin + r.dir * kRayLength;
        btVector3 to(e.x, e.y, e.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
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
    const float dist = static_cast<float>(state.range(0)) / 10.0f;
    for (auto _ : state) {
        const Ray& r = l.rays[i++ & 1023];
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
    CharacterMover* mover = nullptr;
    void fixedUpdate() override {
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
        w->phase = static_cast<float>(i);
    }
    engine.runFrames(200, 0.02);  // let the crates settle and sleep
    int asleep = 0;
    for (Body* b : bodies) asleep += b->isSleeping();
    for (auto _ : state) engine.frame(0.02);
    state.counters["asleep"] = asleep;
    state.counters["pairs"] = static_cast<double>(world.activePairCount());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FixedStep50Movers200Sleeping)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
