// [physics][mover] the character mover: steps, walls, sliding, slopes, falling, hit reports.
#include "physics_fixture.h"

#include <algorithm>

namespace sl::test {
namespace {

// Walks its mover at a set velocity every fixed step, as an enemy's sequence would.
class Walker : public Component {
    SL_COMPONENT(Walker)
public:
    static void describe(Describe<Walker>&) {}
    Vec3 velocity{0};
    void fixedUpdate() override { object().getComponent<CharacterMover>()->simpleMove(velocity); }
};

struct Mover : PhysicsFixture {
    Object* self = nullptr;
    Walker* walker = nullptr;
    CharacterMover* mover = nullptr;
    Recorder* rec = nullptr;

    void SetUp() override {
        floor();
        self = engine.createObject("Enemy");
        self->setLayer(13);
        self->setPosition({0, 1.05f, 0});  // capsule centre at its origin; bottom just above the floor
        mover = self->addComponent<CharacterMover>();
        rec = self->addComponent<Recorder>();
        walker = self->addComponent<Walker>();
    }
    void walk(Vec3 velocity, int n) {
        walker->velocity = velocity;
        steps(n);
    }
    float feet() const { return self->position().y - 1.0f; }
    // A ramp rising along +z at `degrees`, its top surface passing through (0, 0, z0).
    Object* ramp(float degrees, float z0) {
        Object* r = box("Ramp", {0, 0, 0}, {6, 0.4f, 20});
        r->setRotation(angleAxis(-degrees, axis::right));
        Vec3 up = r->up();
        Vec3 fwd = r->forward();
        r->setPosition(Vec3(0, 0, z0) + fwd * 10.0f - up * 0.2f);
        return r;
    }
};

TEST_F(Mover, SettlesOnTheFloorAndIsGrounded) {
    walk(Vec3(0), 10);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(feet(), 0.0f, mover->skinWidth * 1.5f);
    EXPECT_TRUE(mover->collisionFlags() & mover_flags::Below);
}

TEST_F(Mover, ClimbsAStepBelowItsOffsetButNotAboveIt) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    for (Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
        self->setPosition({0, 1.05f, 0});
        Object* step = box("Step", {0, c.stepHeight * 0.5f, 3}, {4, c.stepHeight, 2});
        walk(Vec3(0), 3);
        walk({0, 0, 3}, 60);
        if (c.climbs) {
            EXPECT_NEAR(feet(), c.stepHeight, 0.05f);
            EXPECT_GT(self->position().z, 2.5f);
        } else {
            EXPECT_LT(self->position().z, 2.0f - 0.5f + 0.05f) << "stopped at the step face";
            EXPECT_NEAR(feet(), 0.0f, 0.05f);
        }
        EXPECT_TRUE(mover->isGrounded()) << c.stepHeight;
        engine.destroyImmediate(step);
    }
}

TEST_F(Mover, StopsAtAWallAndReportsTheHit) {
    Object* wall = box("Wall", {0, 1.5f, 3}, {10, 3, 1});
    walk(Vec3(0), 3);
    rec->moverHits.clear();
    walk({0, 0, 4}, 40);
    EXPECT_NEAR(self->position().z, 2.5f - 0.5f, 0.05f);
    bool hitWall = false;
    for (const MoverHit& h : rec->moverHits)
        if (h.object == wall) {
            hitWall = true;
            EXPECT_NEAR(h.normal.z, -1, 0.05f);
            EXPECT_NEAR(h.moveDirection.z, 1, 0.1f);
            EXPECT_EQ(h.mover, mover);
        }
    EXPECT_TRUE(hitWall);
    EXPECT_TRUE(mover->collisionFlags() & mover_flags::Sides);
}

TEST_F(Mover, SlidesAlongAWallMetAtAnAngle) {
    box("Wall", {0, 1.5f, 3}, {20, 3, 1});
    walk(Vec3(0), 3);
    walk({2, 0, 2}, 50);  // 45 degrees into the wall, 2 m/s along it for 1 s
    EXPECT_NEAR(self->position().z, 2.0f, 0.05f);
    EXPECT_GT(self->position().x, 1.9f) << "kept its speed along the wall";
}

TEST_F(Mover, StaysGroundedOnASlopeUnderItsLimitAndRefusesASteeperOne) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case c : {Case{30, true}, Case{60, false}}) {
        self->setPosition({0, 1.05f, 0});
        mover->slopeLimit = 45;
        Object* r = ramp(c.degrees, 1.0f);
        walk(Vec3(0), 3);
        int airborne = 0;
        for (int i = 0; i < 60; ++i) {
            walk({0, 0, 2}, 1);
            if (!mover->isGrounded()) ++airborne;
        }
        if (c.climbs) {
            EXPECT_EQ(airborne, 0) << "grounded all the way up";
            EXPECT_GT(feet(), 0.5f);
            // ... and down again.
            airborne = 0;
            for (int i = 0; i < 40; ++i) {
                walk({0, 0, -2}, 1);
                if (!mover->isGrounded()) ++airborne;
            }
            EXPECT_EQ(airborne, 0) << "hugs the slope going down";
        } else {
            EXPECT_LT(feet(), 0.35f) << "no higher than a step";
        }
        engine.destroyImmediate(r);
    }
}

TEST_F(Mover, FallsUnderGravityOffALedge) {
    self->setPosition({0, 6, 0});
    walk(Vec3(0), 1);
    EXPECT_FALSE(mover->isGrounded());
    walk(Vec3(0), 80);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(feet(), 0.0f, 0.05f);
}

TEST_F(Mover, IsSeenByRaysAndTriggersAndIgnoresItsOwnHitBoxes) {
    Object* hitbox = engine.createObject("Chest");
    hitbox->setParent(self, false);
    hitbox->setLocalPosition({0, 0.5f, 0.2f});
    hitbox->setLayer(13);
    hitbox->addComponent<BoxCollider>()->size = Vec3(0.6f);
    Object* vol = trigger("Volume", {0, 1, 4}, {4, 2, 1});
    Recorder* volRec = vol->addComponent<Recorder>();
    walk(Vec3(0), 3);
    auto hit = world.raycast({0, 1, -5}, {0, 0, 1}, 10, layerBit(13));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, mover);
    walk({0, 0, 3}, 120);
    EXPECT_GT(self->position().z, 7.0f) << "walked through the trigger, not stopped by its own hit box";
    // The capsule and the hit box riding with it each pass through.
    EXPECT_EQ(volRec->enters, 2);
    EXPECT_EQ(volRec->exits, 2);
    EXPECT_EQ(std::count(volRec->others.begin(), volRec->others.end(), "Enemy"), 2);
}

TEST_F(Mover, PushesNothingButReportsLooseBodiesItBumps) {
    Body* crate = dynamicBox("Crate", {0, 0.5f, 2}, Vec3(1));
    steps(20);
    walk(Vec3(0), 2);
    rec->moverHits.clear();
    walk({0, 0, 2}, 40);
    bool bumped = false;
    for (const MoverHit& h : rec->moverHits) bumped |= h.body == crate;
    EXPECT_TRUE(bumped);
    EXPECT_LT(self->position().z, 1.0f + 0.05f) << "a crate blocks like a wall";
}

// A soldier moved to another layer mid-walk is taken out of Bullet's world and put back: the
// next moves must place the capsule Bullet now holds, where rays on its new layer find it.
TEST_F(Mover, MovedToAnotherLayerMidWalkIsFoundWhereItWalksOnIt) {
    walk({0, 0, 2}, 10);
    self->setLayer(14);
    walk({0, 0, 2}, 30);
    const Vec3 at = self->position();
    ASSERT_GT(at.z, 1.5f);
    auto hit = world.raycast(at + Vec3(-5, 0, 0), {1, 0, 0}, 10, layerBit(14));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, mover);
    EXPECT_NEAR(hit->distance, 5 - mover->radius, 0.02f);
    EXPECT_FALSE(world.raycast(at + Vec3(-5, 0, 0), {1, 0, 0}, 10, layerBit(13)));
}

// Soldiers bunching at four meeting points, 128 m apart so that their neighbourhoods share lists
// in the moving set's cells (its hash wraps round there), with a wide wall sliding through one
// of the crowds: every move must find every neighbour, however often the crowd crosses cells
// or drops out of and back into the moving set.
TEST_F(PhysicsFixture, CrowdsConvergingOnMeetingPointsNeverWalkIntoEachOtherOrAMovingWall) {
    box("Field", {64, -0.5f, 64}, {300, 1, 300});
    constexpr float kRadius = 0.4f;
    struct Soldier {
        Walker* walker;
        Vec3 goal;
        bool behindWall = false;
    };
    std::vector<Soldier> soldiers;
    const Vec3 meets[] = {{0, 0, 0}, {128, 0, 0}, {0, 0, 128}, {128, 0, 128}};
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 10; ++i) {
            const float a = static_cast<float>(i) * 2 * kPi / 10 + static_cast<float>(m);
            Object* o = engine.createObject("Soldier");
            o->setPosition(meets[m] + Vec3(std::cos(a), 0, std::sin(a)) * (4.0f + static_cast<float>(i % 3)) +
                           Vec3(0, 0.95f, 0));
            o->addComponent<CharacterMover>()->setSize(kRadius, 1.8f);
            soldiers.push_back({o->addComponent<Walker>(), meets[m]});
        }
    Body* wall = dynamicBox("Wall", {-2, 1, 0}, {1, 2, 5});
    wall->isKinematic = true;
    int behind = 0;
    for (Soldier& s : soldiers) {
        s.behindWall = s.walker->object().position().x < -2.5f - kRadius && s.goal == meets[0];
        behind += s.behindWall;
    }
    ASSERT_GT(behind, 0);
    for (int step = 0; step < 200; ++step) {
        // A soldier near the meeting point stops for a while (and so joins the fixed set), then
        // goes on.
        for (Soldier& s : soldiers) {
            Vec3 to = s.goal - s.walker->object().position();
            to.y = 0;
            const bool resting = length(to) < 1.5f && (step / 20) % 2 == 1;
            s.walker->velocity = resting ? Vec3(0) : normalizeSafe(to) * 3.0f;
        }
        wall->object().setPosition({-2 + static_cast<float>(step) * 0.02f, 1, 0});
        steps(1);
        for (size_t i = 0; i < soldiers.size(); ++i) {
            const Vec3 p = soldiers[i].walker->object().position();
            for (size_t j = i + 1; j < soldiers.size(); ++j) {
                const Vec3 q = soldiers[j].walker->object().position();
                ASSERT_GT(length(Vec2(p.x - q.x, p.z - q.z)), 2 * kRadius - 0.05f)
                    << "soldiers " << i << " and " << j << " at step " << step;
            }
            // The wall moves away from the soldiers walking after it, slower than they walk:
            // the ones that start behind it press on its back and never get into it.
            const Vec3 w = wall->object().position();
            if (soldiers[i].behindWall && std::abs(p.z - w.z) < 2.5f) {
                ASSERT_LT(p.x, w.x - 0.5f - kRadius + 0.05f) << "soldier " << i << " inside the wall at step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace sl::test
