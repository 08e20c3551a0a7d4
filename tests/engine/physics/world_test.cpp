// [physics][world] bodies at rest, layers, queries, callbacks, explosions, world shifts, joints.
#include "physics_fixture.h"

#include <cmath>

namespace sl::test {
namespace {

using World = PhysicsFixture;

// The crate is a unit cube, so its centre starts 2.5 m above its resting height of 0.5. One second
// (50 steps) proves it fell, and four more give it time to settle and go to sleep.
TEST_F(World, DroppedBoxComesToRestOnTheFloorAndSleeps) {
    floor();
    Body* b = dynamicBox("Crate", {0, 3, 0});
    steps(50);
    EXPECT_LT(b->object().position().y, 1.0f) << "it fell";
    steps(200);
    EXPECT_NEAR(b->object().position().y, 0.5f, 0.03f);
    EXPECT_LT(length(b->velocity()), 0.05f);
    EXPECT_TRUE(b->isSleeping());
    b->addForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(b->isSleeping()) << "a push wakes it";
    // A velocity change of 5 m/s carries the crate about 0.1 m in one 0.02 s step, less a few
    // millimetres for gravity, so it ends near 0.6 and clears the 0.55 bound.
    steps(1);
    EXPECT_GT(b->object().position().y, 0.55f);
}

TEST_F(World, ForceModesScaleWithMassAsDocumented) {
    // Without gravity, and with no floor to rub on, the speed along x comes from the push alone.
    world.setGravity(Vec3(0));
    struct Case {
        ForceMode mode;
        float mass;
        float expectedSpeed;
    };
    const Case cases[] = {
        {ForceMode::Impulse, 2, 5},          // 10 / 2
        {ForceMode::VelocityChange, 2, 10},  // mass ignored
        {ForceMode::Force, 2, 0.1f},         // 10 N for one 0.02 s step on 2 kg
        {ForceMode::Acceleration, 2, 0.2f},  // 10 m/s^2 for one step
    };
    for (const Case& c : cases) {
        Body* b = dynamicBox("B", {0, 0, 0}, Vec3(1), c.mass);
        steps(1);
        b->addForce({10, 0, 0}, c.mode);
        // Force and Acceleration act over time, so a step must run before the speed is read. Force
        // gives 10 / 2 * 0.02 = 0.1 m/s and Acceleration gives 10 * 0.02 = 0.2 m/s.
        steps(1);
        EXPECT_NEAR(b->velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
        // Each case spawns its body at the origin, so the last one has to be gone before the next
        // appears or the two would overlap and push each other apart.
        engine.destroyImmediate(&b->object());
    }
}

// The three bodies stand 3 m apart so that they cannot touch. The falling one is the control: it
// shows that gravity was acting while the other two held still.
TEST_F(World, GravityOffAndKinematicBodiesDoNotFall) {
    Body* floating = dynamicBox("Float", {0, 5, 0});
    floating->useGravity = false;
    Body* kinematic = dynamicBox("Kin", {3, 5, 0});
    kinematic->isKinematic = true;
    Body* falling = dynamicBox("Fall", {6, 5, 0});
    steps(40);  // 0.8 s: a free fall of 3.1 m
    EXPECT_FLOAT_EQ(floating->object().position().y, 5);
    EXPECT_FLOAT_EQ(kinematic->object().position().y, 5);
    EXPECT_LT(falling->object().position().y, 3.0f);
    // The field was written before the first step, while this change comes mid-run through the
    // setter. The body then has to start falling from rest: 5 - 3.1 leaves it near 1.9, under the
    // bound of 3.
    floating->setUseGravity(true);
    steps(40);
    EXPECT_LT(floating->object().position().y, 3.0f);
}

TEST_F(World, FrozenRotationKeepsABodyUpright) {
    floor();
    Body* b = dynamicBox("Pole", {0, 1.5f, 0}, {0.4f, 3, 0.4f});
    b->setFreezeRotation(true);
    // The impulse lands at the top of the pole, 1.5 m above its centre, so a free body would tip
    // over. With rotation frozen only the sideways push is left.
    b->addForceAtPosition({5, 0, 0}, {0, 3, 0}, ForceMode::Impulse);
    steps(60);
    // angleBetween gives degrees, as the 10.0 bound in the hinge test also shows, since no angle
    // in radians gets that large.
    EXPECT_LT(angleBetween(b->object().up(), axis::up), 0.5f);
    EXPECT_GT(b->object().position().x, 0.5f) << "still pushed sideways";
}

TEST_F(World, IgnoredLayerPairPassesThrough) {
    struct Case {
        bool ignore;
        bool restsOnFloor;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        // Each case builds its own engine, so an ignored pair set in one case cannot carry over
        // into another. The fixture's own engine and world are not used here.
        Engine e;
        PhysicsWorld& w = installPhysics(e);
        Object* f = e.createObject("Floor");
        f->setLayer(8);
        f->setPosition({0, -0.5f, 0});
        f->addComponent<BoxCollider>()->size = {20, 1, 20};
        Object* o = e.createObject("Crate");
        o->setLayer(9);
        o->setPosition({0, 2, 0});
        o->addComponent<BoxCollider>();
        o->addComponent<Body>();
        w.ignoreLayerCollision(8, 9, c.ignore);
        // Two seconds is ample for either outcome. The crate drops from 2 and stays above 0.3 if
        // the floor holds it, or falls nearly 20 m if the pair is ignored.
        e.runFrames(100, 0.02);
        EXPECT_EQ(o->position().y > 0.3f, c.restsOnFloor) << "ignore=" << c.ignore;
    }
}

// Unlike the test above, the pair is ignored while the two are already touching, so an existing
// contact has to be let go and not just new ones refused.
TEST_F(World, IgnoringALayerPairMidContactDropsTheBody) {
    floor(0, 8);
    Body* b = dynamicBox("Crate", {0, 0.5f, 0}, Vec3(1), 1, 9);
    steps(20);
    EXPECT_NEAR(b->object().position().y, 0.5f, 0.05f);
    world.ignoreLayerCollision(8, 9);
    // The pair was set as (8, 9) and is asked for as (9, 8), because the rule must hold in both
    // orders.
    EXPECT_FALSE(world.layersCollide(9, 8));
    // A body asleep on the floor would not notice that its support is gone, so it is woken before
    // the fall is measured. In 0.6 s it drops about 1.8 m, from 0.5 to well below 0.
    b->wakeUp();
    steps(30);
    EXPECT_LT(b->object().position().y, 0.0f);
}

// A corridor along +z: a trigger, a wall on layer 8, a wall on layer 0 behind it.
struct Corridor : PhysicsFixture {
    // These members are initialised in order after the base class, so the engine and its physics
    // already exist. Each box is 1 m deep along z, so a ray from the origin meets their front
    // faces at 2.5, 4.5 and 9.5.
    Object* volume = trigger("Volume", {0, 0, 3}, {2, 2, 1});
    Object* near = box("NearWall", {0, 0, 5}, {2, 2, 1}, 8);
    Object* far = box("FarWall", {0, 0, 10}, {2, 2, 1});
};

TEST_F(Corridor, RayHonoursLayerMaskAndTriggerChoice) {
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;
        float distance;
    };
    // The volume and the far wall share layer 0, so masking out layer 8 removes only the near
    // wall. With triggers collided the volume still answers first at 2.5, while a mask of layer 8
    // alone skips it and gives the near wall at 4.5.
    const Case cases[] = {
        {kAllLayers, QueryTriggers::Collide, "Volume", 2.5f},
        {kAllLayers, QueryTriggers::Ignore, "NearWall", 4.5f},
        {kAllLayers & ~layerBit(8), QueryTriggers::Ignore, "FarWall", 9.5f},
        {kAllLayers & ~layerBit(8), QueryTriggers::Collide, "Volume", 2.5f},
        {layerBit(8), QueryTriggers::Collide, "NearWall", 4.5f},
    };
    for (const Case& c : cases) {
        auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask, c.triggers);
        ASSERT_TRUE(hit) << c.expected;
        EXPECT_EQ(hit->object->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.expected;
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
        EXPECT_EQ(hit->collider, hit->object->getComponent<BoxCollider>());
    }
    // The volume's face is at 2.5, half a metre beyond the end of this ray.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 2.0f)) << "too short";
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, layerBit(3))) << "nothing on layer 3";
    // A query that names no trigger choice follows this flag, so the same ray now passes through
    // the volume and stops at the near wall.
    world.queriesHitTriggers = false;
    EXPECT_EQ(world.raycast({0, 0, 0}, {0, 0, 1})->object->name(), "NearWall") << "the world default";
}

TEST_F(Corridor, RaycastAllIsSortedByDistance) {
    auto hits = world.raycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object, volume);
    EXPECT_EQ(hits[1].object, near);
    EXPECT_EQ(hits[2].object, far);
    auto solid = world.raycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_EQ(solid.size(), 2u);
    EXPECT_EQ(solid[0].object, near);
}

TEST_F(Corridor, OverlapsAndChecksFindWhatTheyTouch) {
    // Names are sorted before comparing, so these checks do not depend on the order in which an
    // overlap lists its colliders.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (Collider* c : cs) n.push_back(c->object().name());
        std::sort(n.begin(), n.end());
        return n;
    };
    // The sphere spans z 3 to 5, which reaches into both the volume (2.5 to 3.5) and the near wall
    // (4.5 to 5.5).
    EXPECT_EQ(names(world.overlapSphere({0, 0, 4}, 1.0f, kAllLayers, QueryTriggers::Collide)),
              (std::vector<std::string>{"NearWall", "Volume"}));
    EXPECT_EQ(names(world.overlapSphere({0, 0, 4}, 1.0f, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"NearWall"}));
    // This sphere spans z 6.5 to 8.5 and so fits in the gap between the near wall's back at 5.5
    // and the far wall's face at 9.5.
    EXPECT_TRUE(world.overlapSphere({0, 0, 7.5f}, 1.0f).empty());
    EXPECT_EQ(names(world.overlapCapsule({0, 0, 5.2f}, {0, 0, 9.7f}, 0.2f)),
              (std::vector<std::string>{"FarWall", "NearWall"}));
    // Starting at z 6 with radius 0.2, the capsule reaches back no further than 5.8 and clears the
    // near wall. The one above started at 5.2, inside it.
    EXPECT_EQ(names(world.overlapCapsule({0, 0, 6}, {0, 0, 9.7f}, 0.2f)), (std::vector<std::string>{"FarWall"}));
    EXPECT_TRUE(world.checkCapsule({0, 0, 6}, {0, 0, 9.7f}, 0.2f));
    // Even with its radius added the capsule ends at 9.2, short of the far wall's face at 9.5.
    EXPECT_FALSE(world.checkCapsule({0, 0, 6}, {0, 0, 9.0f}, 0.2f));
    EXPECT_FALSE(world.checkCapsule({0, 0, 6}, {0, 0, 9.7f}, 0.2f, ~layerBit(0) & ~layerBit(8)));
}

TEST_F(PhysicsFixture, CapsuleAndSphereCastsFindAWallTheRayMisses) {
    box("Post", {0.8f, 1, 5}, {0.5f, 2, 0.5f});  // spans x 0.55..1.05
    EXPECT_FALSE(world.raycast({0, 1, 0}, {0, 0, 1}, 20));
    auto cap = world.capsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.6f, {0, 0, 1}, 20);
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->object->name(), "Post");
    // The capsule's side meets the post's vertical edge (x 0.55, z 4.75): 0.6 from the axis
    // leaves sqrt(0.6^2 - 0.55^2) = 0.24 to spare, and the normal points from the edge back
    // toward the capsule's axis.
    // (Bullet rounds box edges by the 0.04 collision margin, which moves the contact ~3 cm.)
    EXPECT_NEAR(cap->distance, 4.75f - 0.24f, 0.04f);
    EXPECT_NEAR(cap->normal.x, -0.55f / 0.6f, 0.03f);
    EXPECT_NEAR(cap->normal.z, -0.24f / 0.6f, 0.03f);
    // The post stands from y 0 to 2, so a sphere at height 1 meets the same vertical edge as the
    // capsule's side and must travel the same distance.
    auto sphere = world.sphereCast({0, 1, 0}, 0.6f, {0, 0, 1}, 20);
    ASSERT_TRUE(sphere);
    EXPECT_NEAR(sphere->distance, cap->distance, 0.05f);
    EXPECT_FALSE(world.sphereCast({0, 1, 0}, 0.6f, {0, 0, 1}, 3.0f)) << "stops short of the post";
    // The post's near side is at x 0.55, so a radius of 0.5 passes with 5 cm to spare where 0.6
    // touched.
    EXPECT_FALSE(world.sphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 20)) << "too thin to touch it";
}

TEST_F(PhysicsFixture, QueriesSeeCollidersOnTheirFirstFrameAndResizedCapsules) {
    Object* o = engine.createObject("Player");
    o->setPosition({0, 1, 5});
    auto* cap = o->addComponent<CapsuleCollider>();
    o->addComponent<Body>()->useGravity = false;
    // No step has run yet, so the query itself has to see the new collider. The capsule's top is
    // at 2, one metre above its centre.
    auto hit = world.raycast({0, 5, 5}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
    EXPECT_EQ(hit->body, o->getComponent<Body>());
    // The centre stays at y 1 and the new height of 1.2 puts the top at 1 + 0.6 = 1.6. The ray is
    // cast again without a step, so the resize must show at once.
    cap->setSize(0.5f, 1.2f);  // a crouch
    hit = world.raycast({0, 5, 5}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.6f, 1e-3f);
}

TEST_F(PhysicsFixture, ChildCollidersMoveWithTheirBody) {
    floor();
    Body* b = dynamicBox("Cart", {0, 3, 0}, {2, 0.5f, 2});
    Object* mast = engine.createObject("Mast");
    // The mast has a collider but no body of its own, so it becomes part of the cart's body. A hit
    // on it names the mast as the object and the cart's body as the body.
    mast->setParent(&b->object(), false);
    mast->setLocalPosition({0, 1, 0});
    mast->addComponent<BoxCollider>()->size = {0.2f, 1.5f, 0.2f};
    steps(150);
    EXPECT_NEAR(b->object().position().y, 0.25f, 0.05f);
    auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, mast);
    EXPECT_EQ(hit->body, b);
    EXPECT_NEAR(hit->point.y, 0.25f + 1 + 0.75f, 0.05f);
}

TEST_F(PhysicsFixture, MeshAndTerrainCollidersCatchFallingBodies) {
    Object* ramp = engine.createObject("Mesh");
    ramp->setPosition({0, 0, 0});
    // Two triangles make a flat 10 m square at height 0. Both are wound so that their right-handed
    // normals point up, toward the falling box.
    ramp->addComponent<MeshCollider>()->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    Object* land = engine.createObject("Land");
    land->setPosition({20, 0, -5});
    auto* t = land->addComponent<TerrainCollider>();
    t->size = {10, 4, 10};
    // Nine samples form a 3 by 3 grid. Heights are fractions of size.y, so 0.5 * 4 gives a surface
    // at 2, and the unit box on it rests with its centre at 2.5.
    t->setHeights(std::vector<float>(9, 0.5f), 3);  // flat at height 2
    Body* a = dynamicBox("OnMesh", {0, 2, 0});
    Body* b = dynamicBox("OnLand", {25, 4, 0});
    steps(100);
    EXPECT_NEAR(a->object().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->object().position().y, 2.5f, 0.05f);
    EXPECT_NEAR(t->heightAt({25, 0, 0}), 2.0f, 1e-4f);
    auto hit = world.raycast({22, 10, -3}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, land);
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
}

// ------------------------------------------------------------------ callbacks

struct Triggers : PhysicsFixture {
    Object* volume = trigger("Volume", {0, 0, 0}, {2, 2, 2});
    Recorder* rec = volume->addComponent<Recorder>();
    Body* probe = nullptr;
    // Turning gravity off keeps the probe on a straight line along z, so when it enters and leaves
    // depends on z and speed alone. With both at 0 it starts inside the volume and stays there.
    void launch(float z, float speed) {
        probe = dynamicBox("Probe", {0, 0, z}, Vec3(0.5f));
        probe->useGravity = false;
        probe->setVelocity({0, 0, speed});
    }
};

TEST_F(Triggers, StayFiresOncePerFixedStepAndExitWhenTheBodyLeaves) {
    launch(-3, 5);                                    // crosses the 2.5 m (volume + probe) in 0.5 s = 25 steps
    for (int i = 0; i < 40; ++i) engine.frame(0.04);  // two fixed steps per frame
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->exits, 1);
    // Of the 25 overlapping steps the first is the enter, which leaves 24 stays. Counting per
    // frame would give only about 12, well outside the tolerance.
    EXPECT_NEAR(rec->stays, 24, 2);
    Recorder* probeSide = probe->object().addComponent<Recorder>();
    EXPECT_EQ(probeSide->enters, 0);
    // The recorder adds a name on enter and again on exit, so one pass leaves the probe listed
    // twice.
    EXPECT_EQ(rec->others, (std::vector<std::string>{"Probe", "Probe"}));
}

TEST_F(Triggers, BothSidesHearAndExitFiresWhenTheBodyIsDestroyed) {
    launch(0, 0);
    Recorder* probeSide = probe->object().addComponent<Recorder>();
    steps(3);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(probeSide->enters, 1);
    EXPECT_EQ(probeSide->others.front(), "Volume");
    engine.destroy(&probe->object());
    steps(1);
    EXPECT_EQ(rec->exits, 1);
    // The extra steps show that the exit is not sent again once the pair has gone.
    steps(3);
    EXPECT_EQ(rec->exits, 1);
}

TEST_F(Triggers, DisablingTheTriggerEndsTheStayAndReenablingStartsAgain) {
    launch(0, 0);
    steps(3);
    auto* col = volume->getComponent<BoxCollider>();
    col->setEnabled(false);
    // No step runs between disabling the collider and this check, so the exit has to be delivered
    // from within setEnabled.
    EXPECT_EQ(rec->exits, 1);
    int stays = rec->stays;
    steps(3);
    EXPECT_EQ(rec->stays, stays);
    // The probe has not moved and is still inside, so enabling the trigger counts as a second
    // enter.
    col->setEnabled(true);
    steps(2);
    EXPECT_EQ(rec->enters, 2);
}

// A prop settled into place as it starts (a mine onto the ground) stays level geometry; one that
// moves once the world runs (a door) turns kinematic and is heard by the trigger it swings into.
TEST_F(Triggers, PlacingGeometryBeforeTheFirstStepKeepsItFixedMovingItLaterDoesNot) {
    Object* gate = box("Gate", {0, 3, 0}, Vec3(0.5f));
    // Querying first means the world has already seen the gate at its old height. Placing it
    // afterwards must still count as set-up, because no step has run.
    ASSERT_TRUE(world.raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, QueryTriggers::Ignore));
    gate->setPosition({0, 0.5f, 0});
    steps(3);
    // The gate now overlaps the volume, but neither has a body and both are fixed, so no enter is
    // reported.
    EXPECT_EQ(rec->enters, 0);
    gate->setPosition({0, 0, 0});
    steps(3);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->others.front(), "Gate");
}

// Destroys whatever enters it, at once, from inside the callback.
class Shredder : public Component {
    SL_COMPONENT(Shredder)
public:
    static void describe(Describe<Shredder>&) {}
    int shredded = 0;
    // The count goes up before the object is destroyed, and the collider must not be used after
    // that call because its object is gone.
    void onTriggerEnter(Collider& c) override {
        ++shredded;
        engine().destroyImmediate(&c.object());
    }
};

TEST_F(Triggers, AnObjectDestroyedInsideACallbackIsSafe) {
    volume->addComponent<Shredder>();
    launch(0, 0);
    // Both boxes start inside the volume, so their enters fall due together, and the second must
    // still arrive after the first one's object is destroyed during delivery.
    Body* second = dynamicBox("Second", {0.5f, 0, 0}, Vec3(0.5f));
    second->useGravity = false;
    steps(3);
    EXPECT_EQ(volume->getComponent<Shredder>()->shredded, 2);
    EXPECT_EQ(engine.find("Probe"), nullptr);
    EXPECT_EQ(engine.find("Second"), nullptr);
    steps(2);
    // No pair may outlive the objects it refers to, including those removed while callbacks were
    // running.
    EXPECT_EQ(world.activePairCount(), 0u);
}

TEST_F(PhysicsFixture, ContactsReportTheOtherObjectWithNormalsFacingEachSide) {
    Object* f = floor();
    Recorder* floorSide = f->addComponent<Recorder>();
    Body* b = dynamicBox("Crate", {0, 1, 0});
    Recorder* crateSide = b->object().addComponent<Recorder>();
    steps(60);
    EXPECT_EQ(crateSide->contactEnters, 1);
    // The crate falls 0.5 m in about 16 steps, which leaves some 40 for stays. The bound of 10 is
    // loose on purpose.
    EXPECT_GT(crateSide->contactStays, 10);
    EXPECT_EQ(crateSide->lastContact.object, f);
    EXPECT_EQ(crateSide->lastContact.thisCollider, b->object().getComponent<BoxCollider>());
    ASSERT_GT(crateSide->lastContact.pointCount, 0);
    // Each side gets the normal that points toward itself: up for the crate, down for the floor.
    EXPECT_GT(crateSide->lastContact.point(0).normal.y, 0.99f) << "pushes the crate up";
    EXPECT_LT(floorSide->lastContact.point(0).normal.y, -0.99f);
    EXPECT_EQ(floorSide->lastContact.body, b);
    // Lifting the crate away ends the contact with both objects alive, so each side should hear
    // one exit. Two steps are far too few for it to fall back.
    b->teleport({0, 5, 0}, identityQuat());
    steps(2);
    EXPECT_EQ(crateSide->contactExits, 1);
    EXPECT_EQ(floorSide->contactExits, 1);
}

TEST_F(PhysicsFixture, ExplosionImpulseFallsOffWithDistance) {
    world.setGravity(Vec3(0));
    // Falloff is measured to the nearest face, half a metre closer than the centre: 1, 2.5, 4 and
    // 8.5 m. The first three lie inside the 6 m radius and the last lies outside.
    const float dists[] = {1.5f, 3, 4.5f, 9};
    std::vector<Body*> bodies;
    for (float d : dists) bodies.push_back(dynamicBox("B", {d, 0, 0}, Vec3(1), 2));
    steps(1);
    // Scaling the impulse by mass cancels the division by mass, so the full-strength speed is 10
    // m/s whatever the bodies weigh. The speeds are read below without another step, so the
    // impulse must take effect at once.
    for (Body* b : bodies) b->addExplosionForce(10 * b->mass, {0, 0, 0}, 6, 1.0f, ForceMode::Impulse);
    float previous = INFINITY;
    for (size_t i = 0; i + 1 < bodies.size(); ++i) {
        float speed = length(bodies[i]->velocity());
        EXPECT_GT(speed, 0);
        EXPECT_LT(speed, previous) << "body at " << dists[i];
        EXPECT_GT(bodies[i]->velocity().x, 0) << "away from the blast";
        EXPECT_GT(bodies[i]->velocity().y, 0) << "lifted by the upward modifier";
        previous = speed;
    }
    // Nearest face at 1.0 of 6 m: 10 * (1 - 1/6) m/s.
    EXPECT_NEAR(length(bodies[0]->velocity()), 10 * (1 - 1.0f / 6), 0.01f);
    EXPECT_EQ(length(bodies.back()->velocity()), 0) << "outside the radius";
}

TEST_F(PhysicsFixture, WorldShiftKeepsBodiesTriggersAndQueriesInStep) {
    box("Ground", {700, -0.5f, 0}, {40, 1, 40});
    Object* wall = box("Wall", {700, 1, 0}, {1, 2, 4});
    Object* pinned = box("Pinned", {700, 5, 0}, {1, 1, 1}, 14);
    Body* crate = dynamicBox("Crate", {705, 3, 0});
    Object* vol = trigger("Volume", {705, 0.5f, 0}, {3, 1, 3});
    Recorder* rec = vol->addComponent<Recorder>();
    // The crate drops through the volume and rests on the ground inside it, so the shift happens
    // in the middle of a stay.
    steps(100);
    ASSERT_EQ(rec->enters, 1);
    Vec3 before = crate->object().position();
    int staysBefore = rec->stays;
    // Everything moves by -700 along x except objects on layer 14, so the wall's near face goes
    // from 699.5 to -0.5 while the pinned box stays at 700.
    engine.shiftWorld({-700, 0, 0}, 14);
    auto hit = world.raycast({-5, 1, 0}, {1, 0, 0}, 10, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit) << "the shifted wall answers in the same frame";
    EXPECT_EQ(hit->object, wall);
    EXPECT_NEAR(hit->point.x, -0.5f, 1e-3f);
    EXPECT_FALSE(world.raycast({695, 1, 0}, {1, 0, 0}, 10, layerBit(0))) << "nothing left at the old place";
    auto pinnedHit = world.raycast({700, 10, 0}, {0, -1, 0}, 10, layerBit(14));
    ASSERT_TRUE(pinnedHit) << "layer 14 stayed";
    EXPECT_EQ(pinnedHit->object, pinned);
    steps(20);
    EXPECT_NEAR(crate->object().position().x, before.x - 700, 0.01f);
    EXPECT_NEAR(crate->object().position().y, before.y, 0.01f);
    EXPECT_EQ(rec->exits, 0) << "the crate never left the volume";
    // One stay for each of the 20 steps shows that the shift neither dropped the pair for a step
    // nor began it anew.
    EXPECT_EQ(rec->stays, staysBefore + 20);
}

TEST_F(PhysicsFixture, SpringJointPullsABodyAlongAndHingeHoldsItsPivot) {
    world.setGravity(Vec3(0));
    Object* dragger = engine.createObject("Dragger");
    dragger->addComponent<Body>()->isKinematic = true;
    auto* spring = dragger->addComponent<SpringJoint>();
    spring->spring = 75;
    spring->damper = 1;
    Body* crate = dynamicBox("Crate", {0, 0, 0});
    // The drag drains the swing the spring would otherwise keep up, so the crate settles at the
    // dragger within the 3 s allowed.
    crate->drag = 10;
    spring->setConnectedBody(crate);
    steps(1);
    dragger->setPosition({3, 0, 0});
    steps(150);
    EXPECT_NEAR(crate->object().position().x, 3, 0.1f);

    // Gravity comes back so that the hinge also has to carry the door's weight.
    world.setGravity({0, -9.81f, 0});
    Body* door = dynamicBox("Door", {10, 0, 1}, {0.2f, 2, 2});
    auto* hinge = door->object().addComponent<HingeJoint>();
    // The anchor is in the door's own space. With the door centred at (10, 0, 1), an offset of -1
    // along z puts the pivot at (10, 0, 0), on the door's edge.
    hinge->anchor = {0, 0, -1};
    hinge->axis = {0, 1, 0};
    // The push acts on the edge opposite the pivot, 2 m away and square to the door, so it turns
    // the door about the vertical axis.
    door->addForceAtPosition({5, 0, 0}, {10, 0, 2}, ForceMode::Impulse);
    steps(50);
    // The anchor is carried back to world space through the door's current pose, so any drift at
    // the hinge shows up as distance from the first pivot.
    EXPECT_NEAR(distance(door->object().transformPoint({0, 0, -1}), Vec3(10, 0, 0)), 0, 0.1f) << "pivot held";
    EXPECT_GT(angleBetween(door->object().rotation(), identityQuat()), 10.0f) << "it swung";
}

TEST_F(PhysicsFixture, RegistryKnowsEveryPhysicsClass) {
    registerPhysicsComponents();
    for (const char* n : {"Body", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "TerrainCollider",
                          "CharacterMover", "SpringJoint", "HingeJoint", "ConeJoint"})
        EXPECT_NE(ClassRegistry::get().find(n), nullptr) << n;
    const ClassInfo* body = ClassRegistry::get().find("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->field("isKinematic"), nullptr);
    // isTrigger is also set on box colliders in these tests, so finding it here shows that a
    // lookup on a derived class reaches the fields its base describes.
    EXPECT_NE(ClassRegistry::get().find("CapsuleCollider")->field("isTrigger"), nullptr) << "base fields included";
}

}  // namespace
}  // namespace sl::test
