// [enemies] Enemy behaviour: sight at its range and the stance factors, walls that hide and lean
// points that show, hearing, the patrol route and its faults, turning, chasing and shooting.
#include "engine/core/engine.h"
#include "game/enemies/AutoWayPoint.h"
#include "game/enemies/NPCAttack.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace sl::enemy_test {
namespace {

// Puts enemies built from their JSON files into a mission and checks what they see, hear, walk to
// and shoot at. The helpers are called in a fixed order: mission, then rig for the player, then
// enemy. Sight is often tested by calling CanSeeTarget directly with no frame in between, so moved
// colliders must first be passed on with syncTransforms. Tables that need a new scene per row call
// TearDown and SetUp themselves, after which pointers from the row before are dead. PatrolTest
// adds a waypoint route on the same base.
class AITest : public EnemyMission {
protected:
    // A guard at the origin facing +Z and the player `ahead` units in front of it.
    AI* guardFacingPlayer(float ahead) {
        mission(0);
        rig({0, 0, ahead});
        Object* g = enemy("enemy_guard.json", {0, 0, 0});
        frames(2);
        return g->getComponent<AI>();
    }
    void putPlayer(Vec3 feet) {
        playerObj->setPosition(feet + Vec3(0, 1, 0));
        physicsWorld->syncTransforms();
    }
};

TEST_F(AITest, SightReachesAttackRangeShortenedByCrouchingAndLyingDown) {
    struct Case {
        const char* stance;
        float distance;
        bool seen;
    };
    // Each pair lies just either side of a limit. With an attackRange of 30, crouching brings it
    // to about 12 and lying down to about 9, so the factors are near 0.4 and 0.3.
    const Case cases[] = {{"standing", 29, true},     {"standing", 31, false}, {"crouched", 11.8f, true},
                          {"crouched", 12.2f, false}, {"prone", 8.8f, true},   {"prone", 9.2f, false}};
    AI* ai = guardFacingPlayer(5);
    ASSERT_NE(ai, nullptr);
    // The distances in the table hold only for a range of 30, so the test stops here if the
    // soldier has another.
    ASSERT_FLOAT_EQ(ai->attackRange, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stance) + " at " + std::to_string(c.distance));
        putPlayer({0, 0, c.distance});
        walker->crouched = std::string(c.stance) == "crouched";
        walker->prone = std::string(c.stance) == "prone";
        EXPECT_EQ(ai->CanSeeTarget(), c.seen);
    }
}

TEST_F(AITest, WallsOnTheSightLayersHideThePlayerALeanPointInViewIsEnough) {
    struct Case {
        const char* name;
        int layer;
        bool leaning;
        bool seen;
    };
    const Case cases[] = {{"a wall on layer 10", 10, false, false},
                          {"a wall on layer 19", 19, false, false},
                          {"a crate on another layer", 0, false, true},
                          {"leaning out past a layer 10 wall", 10, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        mission(0);
        rig({0, 0, 10});
        Object* g = enemy("enemy_guard.json", {0, 0, 0});
        wall({0, 1.5f, 6}, {2, 3, 0.5f}, c.layer);
        frames(2);
        AI* ai = g->getComponent<AI>();
        walker->leanAmt = c.leaning ? 0.5f : 0.0f;
        // The lean point is moved in every row, so leanAmt alone decides whether it counts. The
        // line from the guard to it crosses the wall's depth, z = 6, at x = 1.5, clear of the wall
        // that ends at x = 1.
        lean->setPosition({2.5f, 1.6f, 10});  // out past the wall's edge
        physicsWorld->syncTransforms();
        EXPECT_EQ(ai->CanSeeTarget(), c.seen);
        EXPECT_EQ(ai->pursueTarget, c.leaning);
    }
}

TEST_F(AITest, AnUnsilencedShotHeardWidensSightSixfoldOnceASilencedOneNever) {
    AI* ai = guardFacingPlayer(5);
    putPlayer({0, 0, 25});
    wall({0, 1.5f, 12}, {4, 3, 0.5f}, 10);  // heard, not seen
    physicsWorld->syncTransforms();
    gun->shooting = true;
    gun->silentShots = true;
    ai->CanSeeTarget();
    EXPECT_FLOAT_EQ(ai->attackRange, 30);
    gun->silentShots = false;
    ai->CanSeeTarget();
    // The second call has to leave 180 alone; multiplying again would give 1080.
    ai->CanSeeTarget();
    EXPECT_FLOAT_EQ(ai->attackRange, 180);
    EXPECT_TRUE(ai->heardPlayer);

    putPlayer({0, 0, 31});  // beyond listenRange: a fresh soldier there hears nothing
    Object* other = enemy("enemy_guard.json", {20, 0, -20});
    frames(1);
    other->getComponent<AI>()->CanSeeTarget();
    EXPECT_FLOAT_EQ(other->getComponent<AI>()->attackRange, 30);
}

class PatrolTest : public AITest {
protected:
    // Waypoints of group 0 at the given numbers, 6 units apart along +X, and a patroller at the
    // first one. The player stands far away, out of sight.
    AI* route(const std::vector<int>& numbers, bool once) {
        mission(0);
        rig({0, 0, -150});
        Object* wps = obj("Waypoints", levelsRoot->child(0));
        for (size_t i = 0; i < numbers.size(); ++i) {
            Object* w = obj("WP" + std::to_string(i), wps);
            // The position follows the index and the number comes from the list, so a gap or a
            // repeated number still leaves evenly spaced points.
            w->setPosition({6.0f * static_cast<float>(i), 1, 20});
            w->addComponent<AutoWayPoint>()->waypointNumber = numbers[i];
        }
        Object* p = enemy("enemy_patroller.json", {0, 0, 20}, 90);
        AI* ai = p->getComponent<AI>();
        ai->patrolOnce = once;
        ai->walkSpeed = 3;
        ai->firstWayPoint = wps->child(0)->getComponent<AutoWayPoint>();
        return ai;
    }
    // The waypoint numbers the patroller heads for, in order, over `seconds`.
    std::vector<int> walk(AI* ai, double seconds) {
        std::vector<int> seen;
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            frames(1);
            // Only a change of number is recorded, so going between two points with the same
            // number adds nothing, and frames without a waypoint are passed over.
            if (AutoWayPoint* w = ai->curWayPoint.get())
                if (seen.empty() || seen.back() != w->waypointNumber) seen.push_back(w->waypointNumber);
        }
        return seen;
    }
};

TEST_F(PatrolTest, ARouteIsWalkedOneToNAndBack) {
    AI* ai = route({1, 2, 3}, false);
    // The sixth entry is reached after four legs of 6 units, 24 units or 8 s at a walkSpeed of 3,
    // so 20 s leaves room for turning.
    std::vector<int> order = walk(ai, 20);
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6), (std::vector<int>{1, 2, 3, 2, 1, 2}));
    EXPECT_EQ(ai->firstWayPoint->connected.size(), 3u);
}

TEST_F(PatrolTest, APatrolOnceStopsForGoodAtTheLastPoint) {
    AI* ai = route({1, 2, 3}, true);
    walk(ai, 15);
    const Vec3 end{12, 1, 20};
    // Multiplying by (1, 0, 1) drops the height, so only the distance along the ground counts.
    EXPECT_LT(distance(ai->object().position() * Vec3(1, 0, 1), end * Vec3(1, 0, 1)), ai->pickNextWaypointDistance);
    const Vec3 before = ai->object().position();
    run(3);
    EXPECT_LT(distance(ai->object().position(), before), 0.05f);
}

TEST_F(PatrolTest, BrokenRoutesNeitherHangNorRunOff) {
    struct Case {
        const char* name;
        std::vector<int> numbers;
        int staysAt;  // the waypoint number the patroller ends up standing at
    };
    const Case cases[] = {
        {"a gap after 2", {1, 2, 4}, 2}, {"a single waypoint", {1}, 1}, {"two number 2s", {1, 2, 2, 3}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AI* ai = route(c.numbers, false);
        walk(ai, 12);
        ASSERT_TRUE(ai->curWayPoint);
        // A staysAt of 0 means no resting point is expected: with two 2s the row asks only that
        // the walk ends and a waypoint is still set.
        if (c.staysAt) {
            EXPECT_EQ(ai->curWayPoint->waypointNumber, c.staysAt);
            const Vec3 before = ai->object().position();
            run(2);
            EXPECT_LT(distance(ai->object().position(), before), 0.05f);
        }
    }
}

TEST_F(AITest, ASoldierInRangeAndFacingThePlayerFiresAndHurtsThem) {
    AI* ai = guardFacingPlayer(10);
    run(3);
    EXPECT_GT(ai->object().getComponent<NPCAttack>()->shotsTotal(), 0);
    EXPECT_LT(fps->hitPoints, 100.0f);
}

TEST_F(AITest, InsideDontComeCloserRangeItTurnsOnTheSpotAndStillFires) {
    mission(0);
    rig({3, 0, 0});  // 3 units to its right, inside the 5 unit range
    Object* g = enemy("enemy_guard.json", {0, 0, 0});
    AI* ai = g->getComponent<AI>();
    frames(2);
    // Taken after the first frames, so settling in isn't counted as walking.
    const Vec3 start = g->position();
    run(3);
    Vec3 moved = g->position() - start;
    moved.y = 0;
    EXPECT_LT(length(moved), 0.05f);
    EXPECT_GT(dot(g->forward(), Vec3(1, 0, 0)), 0.99f);
    EXPECT_GT(g->getComponent<NPCAttack>()->shotsTotal(), 0);
    EXPECT_LT(fps->hitPoints, 100.0f);
    EXPECT_NE(ai, nullptr);
}

TEST_F(AITest, ASoldierFacingAwayTurnsBeforeItWalksThenChases) {
    mission(0);
    rig({0, 0, -20});
    Object* g = enemy("enemy_guard.json", {0, 0, 0});  // facing +Z, the player behind it
    AI* ai = g->getComponent<AI>();
    frames(2);
    ai->attackRange = 60;  // as if it had been hit
    run(0.8);              // the first idle look comes after 0.75 s
    // The run has gone just past that first look, so the soldier has had only a moment to react
    // and should still be turning.
    frames(3);
    EXPECT_LT(length((g->position() - Vec3(0, 1, 0)) * Vec3(1, 0, 1)), 0.2f) << "turning, not yet walking";
    run(3);
    EXPECT_LT(g->position().z, -3.0f) << "it ran towards the player";
}

TEST_F(AITest, LosingSightItRunsToTheLastSeenPointAndWaitsThere) {
    mission(0);
    rig({0, 0, 20});
    Object* g = enemy("enemy_guard.json", {0, 0, 0});
    AI* ai = g->getComponent<AI>();
    frames(2);
    // The player is later put 30 across and 20 along, about 36 units from the origin and well
    // inside 60, so the wall and not the range has to break the sight.
    ai->attackRange = 60;
    ai->shootRange = 0;  // no shooting: this is about the chase
    run(1.0);
    EXPECT_TRUE(ai->CanSeeTarget());
    // Copied before the player is moved, since this old spot is where the soldier should end up.
    const Vec3 lastSeen = playerObj->position() - Vec3(0, 0.25f, 0);
    putPlayer({30, 0, 20});
    wall({15, 1.5f, 15}, {0.5f, 3, 30}, 10);
    physicsWorld->syncTransforms();
    run(8);
    Vec3 off = g->position() - lastSeen;
    off.y = 0;
    EXPECT_LT(length(off), 0.6f);
}

TEST_F(AITest, ASoldierThatDoesNotHuntMovesToLayerNine) {
    mission(0);
    rig({0, 0, 5});
    Object* g = enemy("enemy_guard.json", {0, 0, 0});
    g->getComponent<AI>()->targetPlayer = false;
    frames(2);
    EXPECT_EQ(g->layer(), 9);
}

}  // namespace
}  // namespace sl::enemy_test

namespace sl::enemy_test {
namespace {

TEST_F(PatrolTest, APatrollerShovesALooseCrateOnItsWayButNotThePlayersLayer) {
    struct Case {
        const char* name;
        int layer;
        bool pushed;
    };
    const Case cases[] = {{"a loose crate", 0, true}, {"a body on the player's layer", 11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        route({1, 2}, false);
        Object* crate = obj("Crate", levelsRoot->child(0));
        // The crate sits halfway between the points at x = 0 and x = 6, its centre at half its 0.6
        // height. At 3 units a second the patroller needs about 1 s to get there, so the 4 s run
        // is ample for a shove.
        crate->setPosition({3, 0.3f, 20});
        crate->setLayer(c.layer);
        crate->addComponent<BoxCollider>()->setSize({0.6f, 0.6f, 0.6f});
        crate->addComponent<Body>()->mass = 1;
        run(4);
        // The 0.5 margin keeps a small nudge or settling from counting as a shove.
        EXPECT_EQ(distance(crate->position(), Vec3(3, 0.3f, 20)) > 0.5f, c.pushed);
    }
}

}  // namespace
}  // namespace sl::enemy_test
