// The closed-form rays and capsule sweeps must agree with Bullet's own answer: random shapes
// (upright and tilted boxes, spheres, capsules, a body) and random rays and sweeps through them,
// each asked of the engine and of the raw Bullet world it keeps.
#include "tests/engine/physics/physics_fixture.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_internal.h"
#include "engine/physics/exact_shapes.h"

#include <optional>
#include <random>

namespace sl::test {
namespace {

struct RandomShapes : PhysicsFixture {
    std::mt19937 rng{1234};
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    Vec3 point() { return {uniform(-20, 20), uniform(-3, 6), uniform(-20, 20)}; }
    Vec3 direction() {
        Vec3 d;
        do d = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        while (length(d) < 0.1f || length(d) > 1);
        return normalize(d);
    }

    void SetUp() override {
        for (int i = 0; i < 60; ++i) {
            Object* o = engine.createObject("Shape");
            o->setPosition(point());
            // Most level pieces only turn about the vertical; a few lean (those go to Bullet).
            o->setEuler(i % 5 == 0 ? Vec3(uniform(0, 360), uniform(0, 360), uniform(0, 360))
                                   : Vec3(0, uniform(0, 360), 0));
            switch (i % 4) {
                case 0:
                case 1:
                    o->addComponent<BoxCollider>()->size = {uniform(0.3f, 5), uniform(0.3f, 4), uniform(0.3f, 5)};
                    break;
                case 2:
                    o->addComponent<SphereCollider>()->radius = uniform(0.2f, 2);
                    break;
                case 3: {
                    auto* c = o->addComponent<CapsuleCollider>();
                    c->setSize(uniform(0.2f, 1), uniform(0.5f, 4));
                    break;
                }
            }
            if (i % 7 == 0) o->addComponent<Body>()->isKinematic = true;
        }
        world.syncTransforms();
    }

    btCollisionWorld::ClosestRayResultCallback bulletRay(Vec3 from, Vec3 to) {
        btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        world.native()->rayTest(a, b, cb);
        return cb;
    }
};

// What a hit is reported on: the Bullet object behind a collider (its own, or its body's).
const btCollisionObject* bulletObjectOf(const RaycastHit& h, btCollisionWorld& w) {
    for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = w.getCollisionObjectArray()[i];
        btVector3 mn, mx;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
        const Vec3 c = h.body ? h.body->object().position() : h.object->position();
        const btVector3 oc = o->getWorldTransform().getOrigin();
        if (distance(toVec(oc), c) < 1e-3f || (h.body && o->getUserIndex() == 2 && distance(toVec(oc), c) < 2))
            return o;
    }
    return nullptr;
}

// The closest hit over every object in the Bullet world, each asked in closed form: what a ray
// must report whichever index found it its candidates.
std::optional<std::pair<float, Collider*>> closestOverEveryObject(PhysicsWorld& world, Vec3 from, Vec3 dir, float len,
                                                                  LayerMask mask, bool triggers) {
    std::optional<std::pair<float, Collider*>> best;
    btCollisionWorld& w = *world.native();
    for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = w.getCollisionObjectArray()[i];
        Collider* c = world.resolve(o, -1, mask, triggers);
        if (!c) continue;
        exact::Hit h;
        if (exact::ray(*o, from, dir, best ? best->first : len, h) == exact::Result::Hit &&
            (!best || h.distance < best->first))
            best = std::pair{h.distance, c};
    }
    return best;
}

TEST_F(RandomShapes, RaysAgreeWithBulletOnHitDistanceAndNormal) {
    int compared = 0, misses = 0, grazing = 0, bulletMissed = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 from = point(), dir = direction();
        const float len = uniform(1, 40);
        auto ours = world.raycast(from, dir, len, kAllLayers, QueryTriggers::Ignore);
        auto theirs = bulletRay(from, from + dir * len);
        if (ours) {
            // Ours is exact: the point lies on the surface of the shape it names.
            const btCollisionObject* o = bulletObjectOf(*ours, *world.native());
            ASSERT_TRUE(o);
            const float off = exact::surfaceDistance(*o, ours->point);
            if (off == off) {
                EXPECT_LT(std::abs(off), 1e-3f) << "ray " << i;
            }
        }
        if (!theirs.hasHit()) {
            // A real hit (checked above) that Bullet's iterative ray slipped past.
            if (ours)
                ++bulletMissed;
            else
                ++misses;
            continue;
        }
        const Vec3 n = normalize(toVec(theirs.m_hitNormalWorld));
        const float off = exact::surfaceDistance(*theirs.m_collisionObject, toVec(theirs.m_hitPointWorld));
        // Bullet's iterative ray stops a little short of the surface, and now and then reports a
        // grazing hit on a face's plane past the face; compare where its answer is sound.
        if (std::abs(dot(n, dir)) < 0.2f || !(std::abs(off) < 5e-3f)) {
            ++grazing;
            continue;
        }
        ++compared;
        ASSERT_TRUE(ours) << "ray " << i << ": missed what Bullet hits";
        // Measured across the surface: Bullet's ray halts a hair in front of it.
        EXPECT_LT(std::abs(ours->distance - theirs.m_closestHitFraction * len) * std::abs(dot(n, dir)), 6e-3f)
            << "ray " << i;
        EXPECT_GT(dot(ours->normal, n), 0.9f) << "ray " << i;
    }
    // Both kinds of answer were really exercised, and the uncompared cases stay few.
    EXPECT_GT(compared, 300);
    EXPECT_GT(misses, 300);
    EXPECT_LT(grazing, compared / 5);
    EXPECT_LT(bulletMissed, compared / 50);
}

TEST_F(RandomShapes, CapsuleAndSphereSweepsAgreeWithBullet) {
    int compared = 0, misses = 0, grazing = 0, bulletMissed = 0, edgeNormals = 0;
    const float penetration = world.native()->getDispatchInfo().m_allowedCcdPenetration;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 from = point();
        const float radius = uniform(0.1f, 0.6f);
        const float half = i % 3 == 0 ? 0.0f : uniform(0.1f, 1);  // a third are spheres
        // Movers stand upright; some casts lean so the fallback is compared too.
        const Vec3 axis = i % 4 == 3 ? direction() : Vec3(0, 1, 0);
        const Vec3 dir = direction();
        const float len = uniform(0.5f, 20);
        const Vec3 p1 = from - axis * half, p2 = from + axis * half;
        // Starting inside something is Bullet's business either way; compare the clear starts.
        if (world.checkCapsule(p1, p2, radius + 0.01f, kAllLayers, QueryTriggers::Ignore)) continue;
        auto ours = world.capsuleCast(p1, p2, radius, dir, len, kAllLayers, QueryTriggers::Ignore);

        std::unique_ptr<btConvexShape> shape;
        btQuaternion rot(0, 0, 0, 1);
        if (half == 0) {
            shape = std::make_unique<btSphereShape>(radius);
        } else {
            shape = std::make_unique<btCapsuleShape>(radius, 2 * half);
            Vec3 ax = cross(Vec3(0, 1, 0), axis);
            if (length(ax) > 1e-6f)
                rot = btQuaternion(btVector3(ax.x, ax.y, ax.z), std::acos(std::clamp(axis.y, -1.0f, 1.0f)));
        }
        btTransform a(rot, bt(from)), b(rot, bt(from + dir * len));
        btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
        world.native()->convexSweepTest(shape.get(), a, b, cb, penetration);
        if (ours) {
            // At the distance found the capsule touches something, and a little thinner it
            // touches nothing. The margins are Bullet's own: its overlap test rounds box edges
            // by their margin, and where a lean sends the sweep to Bullet it may sink in by the
            // allowed penetration.
            const Vec3 at = from + dir * ours->distance;
            EXPECT_TRUE(world.checkCapsule(at - axis * half, at + axis * half, radius + 0.035f, kAllLayers,
                                           QueryTriggers::Ignore))
                << "sweep " << i;
            EXPECT_FALSE(world.checkCapsule(at - axis * half, at + axis * half, radius - penetration - 0.005f,
                                            kAllLayers, QueryTriggers::Ignore))
                << "sweep " << i;
        }
        if (!cb.hasHit()) {
            if (ours)
                ++bulletMissed;
            else
                ++misses;
            continue;
        }
        const Vec3 n = normalize(toVec(cb.m_hitNormalWorld));
        const float cosine = std::abs(dot(n, dir));
        if (cosine < 0.2f) {
            ++grazing;
            continue;
        }
        ++compared;
        ASSERT_TRUE(ours) << "sweep " << i << ": missed what Bullet hits";
        // Bullet lets a sweep sink up to its allowed penetration in, and rounds box edges by
        // their margin; measured across the surface the two answers stay that close.
        EXPECT_LT(std::abs(ours->distance - cb.m_closestHitFraction * len) * cosine, penetration + 0.045f)
            << "sweep " << i;
        // Near a box edge Bullet's rounded margin turns its normal; those stay rare.
        if (dot(ours->normal, n) < 0.9f) ++edgeNormals;
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(misses, 100);
    EXPECT_LT(grazing, compared / 5);
    EXPECT_LT(bulletMissed, compared / 20);
    EXPECT_LT(edgeNormals, compared / 50);
}

// A mover puts its capsule's box into the broadphase itself, from the sizes it keeps: the box
// must be the one Bullet's own update gives, to the bit, or pairs with triggers and crates would
// start a step apart. Random sizes, scales, tilts and moves.
TEST_F(PhysicsFixture, AMoversOwnBoxIsTheOneBulletGivesIt) {
    std::mt19937 rng(99);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int i = 0; i < 50; ++i) {
        Object* o = engine.createObject("Mover");
        o->setPosition({uniform(-50, 50), uniform(0, 10), uniform(-50, 50)});
        o->setEuler({uniform(-40, 40), uniform(0, 360), uniform(-40, 40)});
        o->setLocalScale(Vec3(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)));
        auto* m = o->addComponent<CharacterMover>();
        m->setSize(uniform(0.2f, 1), uniform(0.5f, 3));
        m->center = {0, uniform(-0.5f, 0.5f), 0};
        m->move({uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)});
        btCollisionObject* co = nullptr;
        btCollisionWorld& w = *world.native();
        for (int k = 0; k < w.getNumCollisionObjects(); ++k) {
            btCollisionObject* c = w.getCollisionObjectArray()[k];
            if (c->getUserIndex() == kTagCollider && static_cast<CollisionProxy*>(c->getUserPointer())->collider == m)
                co = c;
        }
        ASSERT_TRUE(co) << "mover " << i;
        const btVector3 mn = co->getBroadphaseHandle()->m_aabbMin, mx = co->getBroadphaseHandle()->m_aabbMax;
        w.updateSingleAabb(co);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(mn[a], co->getBroadphaseHandle()->m_aabbMin[a]) << "mover " << i << " axis " << a;
            EXPECT_EQ(mx[a], co->getBroadphaseHandle()->m_aabbMax[a]) << "mover " << i << " axis " << a;
        }
    }
}

// The grown box of a sweep, rounded by the capsule's radius, against a plain march along the
// ray; starts are drawn round the edges and corners, where a start inside the grown box but
// outside its rounding once read as a miss.
TEST(RoundedBox, RaysFromBesideEdgesAndCornersMeetTheMarchedSurface) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-1, 1);
    const Vec3 e(1.0f, 0.6f, 0.8f);
    const float r = 0.4f;
    auto roundedDistance = [&](Vec3 p) {
        const Vec3 q = glm::abs(p) - e;
        return length(glm::max(q, Vec3(0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - r;
    };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // Just outside the rounding at a corner or an edge, or farther out.
        Vec3 o = Vec3(u(rng), u(rng), u(rng)) * (e + Vec3(r + 0.3f));
        if (roundedDistance(o) <= 0.01f) continue;
        const Vec3 d = normalize(Vec3(u(rng), u(rng), u(rng)) - o * 0.5f);
        float t = 0;
        Vec3 n;
        const exact::Result got = exact::rayRoundedBox(o, d, e, r, 5, t, n);
        float marched = -1;
        for (float s = 0; s <= 5; s += 5e-4f)
            if (roundedDistance(o + d * s) <= 0) {
                marched = s;
                break;
            }
        if (marched < 0) {
            // The march can step over a graze; a hit must then still be on the surface.
            if (got == exact::Result::Hit)
                EXPECT_NEAR(roundedDistance(o + d * t), 0.0f, 1e-3f) << "case " << i;
            else
                EXPECT_EQ(got, exact::Result::Miss) << "case " << i;
            continue;
        }
        ++hits;
        ASSERT_EQ(got, exact::Result::Hit) << "case " << i;
        EXPECT_NEAR(t, marched, 1e-3f) << "case " << i;
        EXPECT_NEAR(roundedDistance(o + d * t), 0.0f, 1e-3f) << "case " << i;
    }
    EXPECT_GT(hits, 100);
}

// Rays read the level from a compact copy of what stands still, kept as Bullet moves pieces in
// and out of its fixed set. Against a brute-force ray over every object Bullet holds, through a
// level where game code keeps moving, relayering, adding and removing pieces and where bodies
// fall asleep on the floor and are woken again, the copy must never answer differently: no
// stale pose, no piece missed, none kept after it left.
TEST_F(RandomShapes, RaysThroughALevelThatKeepsChangingMatchEveryObjectTried) {
    floor(-3);
    std::vector<Object*> pieces;
    for (int i = 0; i < 40; ++i) {
        Object* o = box("Piece", point(), {uniform(0.5f, 3), uniform(0.5f, 3), uniform(0.5f, 3)}, i % 3);
        o->setEuler({0, uniform(0, 360), 0});
        if (i % 8 == 0) o->getComponent<BoxCollider>()->isTrigger = true;
        pieces.push_back(o);
    }
    std::vector<Body*> bodies;
    for (int i = 0; i < 6; ++i)
        bodies.push_back(dynamicBox("Crate", {uniform(-15, 15), -2.45f, uniform(-15, 15)}, Vec3(1), 1, 1));

    int hits = 0, compared = 0, slept = 0;
    for (int step = 0; step < 260; ++step) {
        // A few changes now and then, with quiet steps between so that pieces settle into the
        // fixed set and the copy is rebuilt more than once.
        if (step % 3 == 0) {
            Object* p = pieces[static_cast<size_t>(step) % pieces.size()];
            switch (step % 4) {
                case 0:
                    p->setPosition(point());
                    break;
                case 1:
                    p->setLayer((p->layer() + 1) % 3);
                    break;
                case 2: {
                    engine.destroyImmediate(p);
                    Object* n = box("Piece", point(), {uniform(0.5f, 3), 1, uniform(0.5f, 3)}, step % 3);
                    pieces[static_cast<size_t>(step) % pieces.size()] = n;
                    break;
                }
                case 3:
                    p->setEuler({0, uniform(0, 360), 0});
                    break;
            }
        }
        if (step == 140) {
            for (Body* b : bodies) {
                slept += b->isSleeping();
                b->object().setPosition({uniform(-15, 15), -2.45f, uniform(-15, 15)});  // woken where it lands
            }
        }
        steps(1);
        for (int r = 0; r < 25; ++r) {
            const Vec3 from = point(), dir = direction();
            const float len = uniform(1, 40);
            const LayerMask mask = r % 5 == 0 ? layerBit(r % 3) : kAllLayers;
            const bool triggers = r % 2 == 0;
            auto ours = world.raycast(from, dir, len, mask, triggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
            auto theirs = closestOverEveryObject(world, from, dir, len, mask, triggers);
            ++compared;
            ASSERT_EQ(ours.has_value(), theirs.has_value()) << "step " << step << " ray " << r;
            if (!ours) continue;
            ++hits;
            EXPECT_EQ(ours->collider, theirs->second) << "step " << step << " ray " << r;
            // The query normalises its direction once more, which moves the last bits.
            EXPECT_NEAR(ours->distance, theirs->first, 1e-4f * std::max(1.0f, theirs->first))
                << "step " << step << " ray " << r;
        }
    }
    EXPECT_GT(hits, compared / 4);
    // The crates had gone to sleep on the floor before they were moved, so sleeping bodies were
    // in the fixed set and left it when woken.
    EXPECT_GT(slept, 0);
}

// A long ray walks the level's cells in the order it crosses them and stops past its first hit.
// A lattice of pillars puts faces and corners in line, where a walk that turns the wrong way at a
// corner, starts in the wrong cell from outside, or mishandles a ray straight along an axis
// would miss a pillar that is plainly there.
TEST_F(PhysicsFixture, LongRaysThroughALatticeOfPillarsFindTheFirstOneInTheWay) {
    floor(0);
    constexpr int kSide = 10;
    constexpr float kPitch = 6, kHalf = 1;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            if ((i * 7 + j * 3) % 5 != 0)  // gaps, so that some lines run far before a hit
                box("Pillar", {static_cast<float>(i) * kPitch, 1.5f, static_cast<float>(j) * kPitch},
                    {2 * kHalf, 3, 2 * kHalf});
    steps(3);  // everything has settled into the fixed set
    const float far = kPitch * kSide;
    std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction
    for (int k = -1; k <= kSide; ++k) {
        const float at = static_cast<float>(k) * kPitch;
        // A hair inside and outside pillar faces (a ray exactly in a face's plane only touches
        // it), through their centres, and down the lanes between them.
        for (float edge : {at - kHalf + 1e-3f, at - kHalf - 1e-3f, at, at + kHalf - 1e-3f, at + kHalf + 1e-3f,
                           at + kHalf + 0.5f * (kPitch - 2 * kHalf)}) {
            // Straight along x and along z, both ways.
            rays.push_back({{-10, 1, edge}, {1, 0, 0}});
            rays.push_back({{far + 10, 1, edge}, {-1, 0, 0}});
            rays.push_back({{edge, 1, -10}, {0, 0, 1}});
            rays.push_back({{edge, 1, far + 10}, {0, 0, -1}});
        }
        // Diagonals through pillar corners, and steeper lines through them, from outside.
        const float c = at - kHalf - 1e-3f;
        for (Vec3 d : {Vec3(1, 0, 1), Vec3(1, 0, -1), Vec3(2, 0, 1), Vec3(1, 0, 2), Vec3(-1, 0, 1)})
            rays.push_back({Vec3(c, 1, -kHalf - 1e-3f) - normalize(d) * 20.0f, normalize(d)});
    }
    // From well outside at a slant, so that a ray enters the lattice through a side at some way
    // along it, not level with where it started.
    for (int k = 0; k < 2 * kSide; ++k) {
        const float along = static_cast<float>(k) * kPitch * 0.5f - 7;
        for (float slope : {0.1f, 0.3f, -0.6f}) {
            rays.push_back({{-40, 1, along}, normalize(Vec3(1, 0, slope))});
            rays.push_back({{along, 1, far + 40}, normalize(Vec3(slope, 0, -1))});
        }
    }
    // Lines of sight from among the pillars, and a few that rise out over them.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-8, far + 8);
    for (int i = 0; i < 400; ++i) {
        const Vec3 from{u(rng), 1.2f, u(rng)}, to{u(rng), i % 4 == 0 ? 6.0f : 1.5f, u(rng)};
        if (distance(from, to) > 1) rays.push_back({from, normalize(to - from)});
    }
    int hits = 0;
    for (size_t r = 0; r < rays.size(); ++r) {
        const auto [from, dir] = rays[r];
        const float len = 2 * far;
        auto ours = world.raycast(from, dir, len);
        auto theirs = closestOverEveryObject(world, from, dir, len, kAllLayers, false);
        ASSERT_EQ(ours.has_value(), theirs.has_value()) << "ray " << r;
        if (!ours) continue;
        ++hits;
        EXPECT_EQ(ours->collider, theirs->second) << "ray " << r;
        EXPECT_NEAR(ours->distance, theirs->first, 1e-4f * std::max(1.0f, theirs->first)) << "ray " << r;
    }
    EXPECT_GT(hits, static_cast<int>(rays.size()) / 2);
}

// Level pieces changed by game code, directly or through a parent, are where queries look next:
// the world hears of every change instead of polling the whole level each step.
TEST_F(PhysicsFixture, QueriesSeeLevelPiecesMovedRelayeredOrRescaledByGameCode) {
    struct Case {
        const char* name;
        void (*change)(Object& piece, Object& parent);
        float expectDistance;  // of a ray down the x axis from x = -10; < 0: no hit
    };
    const Case cases[] = {
        {"moved",
         [](Object& p, Object&) {
             p.setPosition({2, 0, 0});
         },
         11.5f},
        {"parent moved",
         [](Object&, Object& parent) {
             parent.setPosition({-3, 0, 0});
         },
         6.5f},
        {"rescaled",
         [](Object& p, Object&) {
             p.setLocalScale({3, 1, 1});
         },
         8.5f},
        {"relayered", [](Object& p, Object&) { p.setLayer(5); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* parent = engine.createObject("Parent");
        Object* piece = box("Piece", {0, 0, 0}, {1, 1, 1});
        piece->setParent(parent, true);
        steps(1);
        auto before = world.raycast({-10, 0, 0}, {1, 0, 0}, 30, ~layerBit(5));
        ASSERT_TRUE(before);
        EXPECT_NEAR(before->distance, 9.5f, 1e-3f);
        c.change(*piece, *parent);
        steps(1);
        auto after = world.raycast({-10, 0, 0}, {1, 0, 0}, 30, ~layerBit(5));
        if (c.expectDistance < 0) {
            EXPECT_FALSE(after);
        } else {
            ASSERT_TRUE(after);
            EXPECT_NEAR(after->distance, c.expectDistance, 1e-3f);
        }
        engine.destroyImmediate(parent);
        steps(1);
    }
}

// Bullet keeps what moves and what stands still in two trees, and a ray skips the moving one
// when nothing in it is on the ray's layers: soldiers in a crowd must never hide a wall, a box
// just placed must be seen from its first step on, and a soldier in front of a wall still wins.
TEST_F(PhysicsFixture, RaysPastCrowdsOfMoversSeeWhatIsThereWhicheverTreeHoldsIt) {
    constexpr int kSoldiers = 13;
    floor(-2);
    box("Wall", {10, 0, 0}, {1, 4, 8});
    for (int i = 0; i < 6; ++i) {
        Object* o = engine.createObject("Soldier");
        o->setLayer(kSoldiers);
        o->setPosition({4.0f + static_cast<float>(i) * 0.1f, -1.05f + 0.9f, static_cast<float>(i % 2) * 0.5f});
        o->addComponent<CharacterMover>()->setSize(0.4f, 1.8f);
    }
    const LayerMask notSoldiers = ~layerBit(kSoldiers);
    for (int quiet : {0, 1, 2, 3, 10}) {
        SCOPED_TRACE(quiet);
        Object* crate = box("Crate", {7, 0, 0}, {1, 1, 1}, 3);
        Body* ball = dynamicBox("Ball", {8.5f, 0, 0}, Vec3(0.5f), 1, 4);
        ball->isKinematic = true;
        steps(quiet);
        auto wall = world.raycast({0, 0, 0}, {1, 0, 0}, 30, notSoldiers & ~layerBit(3) & ~layerBit(4));
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->collider->object().name(), "Wall");
        auto crateHit = world.raycast({0, 0, 0}, {1, 0, 0}, 30, layerBit(3));
        ASSERT_TRUE(crateHit);
        EXPECT_NEAR(crateHit->distance, 6.5f, 1e-3f);
        auto ballHit = world.raycast({0, 0, 0}, {1, 0, 0}, 30, layerBit(4));
        ASSERT_TRUE(ballHit);
        EXPECT_NEAR(ballHit->distance, 8.25f, 1e-3f);
        auto soldier = world.raycast({0, 0, 0}, {1, 0, 0}, 30);
        ASSERT_TRUE(soldier);
        EXPECT_EQ(soldier->collider->object().name(), "Soldier");
        EXPECT_NEAR(soldier->distance, 3.6f, 1e-3f);
        engine.destroyImmediate(crate);
        engine.destroyImmediate(&ball->object());
    }
}

}  // namespace
}  // namespace sl::test
