// [enemies] Enemy hit points and death: damage down to zero, one kill per enemy whatever the
// shots, the dead body that takes the soldier's pose and flies with the killing shot, and its
// removal.
#include "engine/core/engine.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace sl::enemy_test {
namespace {

using CharacterDamageTest = EnemyMission;

// Hit points start at 100, so hits of 40 leave 60, then 20, then 0: the last hit would reach -20
// and is clamped. Two slots exist but only one becomes a soldier, which is why the counter reads
// "1/2".
TEST_F(CharacterDamageTest, ThreeHitsOfFortyKillOnTheThirdAndWidenTheSightEachTime) {
    auto slots = mission(2);
    CharacterDamage* cd = soldier(slots[0], {0, 1, 10}, false);
    AI* ai = slots[0]->addComponent<AI>();
    frames(1);
    const float base = ai->attackRange;
    const float expected[] = {60, 20, 0};
    for (float left : expected) {
        cd->ApplyDamage(40, {0, 0, 1}, {0, 1, 0});
        EXPECT_FLOAT_EQ(cd->hitPoints, left);
    }
    // 27 is 3 x 3 x 3, so the killing hit has to widen the range as well. `base` was read after
    // one frame, with set-up already done.
    EXPECT_FLOAT_EQ(ai->attackRange, base * 27);
    EXPECT_EQ(logic->enemyKilled, 1);
    EXPECT_EQ(killText->text(), "1/2");
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 3);
}

TEST_F(CharacterDamageTest, AKillCountsOnceWhateverHitsTheDeadAndWhoeverSendsDie) {
    auto slots = mission(2);
    CharacterDamage* cd = soldier(slots[0], {0, 1, 10}, true);
    frames(1);
    // Two killing shots in the same step, then more damage and a stray "Die".
    cd->ApplyDamage(500, {0, 0, 1}, {0, 1, 0});
    // No frame runs between the two shots, so the first must mark the soldier dead at once; a mark
    // left for the next frame would let this one count a second kill.
    cd->ApplyDamage(500, {0, 0, 1}, {0, 1, 0});
    cd->ApplyDamage(10, {0, 0, 0}, {0, 1, 0});
    slots[0]->send("Die");
    EXPECT_FLOAT_EQ(cd->hitPoints, 0);
    EXPECT_EQ(logic->enemyKilled, 1);
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 3);
    // Two seconds outlast the one-second delay before a replaced soldier is removed, so a kill
    // counted during removal would show up here too.
    run(2.0);
    EXPECT_EQ(logic->enemyKilled, 1);
    EXPECT_EQ(engine.findAllOfType<RemoveBody>().size(), 1u) << "one dead body only";
}

// Both soldiers lack a dead body, so their objects stay in the level and can still receive damage
// and "Die" after death. Each kill pays 3, hence 6 for the two.
TEST_F(CharacterDamageTest, TheLastKillDuringTheSuccessEndingCountsOnce) {
    auto slots = mission(2);
    CharacterDamage* a = soldier(slots[0], {0, 1, 10}, false);
    CharacterDamage* b = soldier(slots[1], {5, 1, 10}, false);
    frames(1);
    a->ApplyDamage(100, {0, 0, 1}, {0, 1, 0});
    b->ApplyDamage(100, {0, 0, 1}, {0, 1, 0});
    run(1.0);  // inside the 4 s before the success fade
    b->ApplyDamage(100, {0, 0, 1}, {0, 1, 0});
    a->object().send("Die");
    EXPECT_EQ(logic->enemyKilled, 2);
    EXPECT_EQ(store_.getInt("RewardForThisLevel"), 6);
    // Brings the time since the last kill to 4.5 s, past the 4 s wait.
    run(3.5);
    EXPECT_NE(fadeTo("LevelCompleted"), nullptr);
}

TEST_F(CharacterDamageTest, WithoutADeadBodyTheSoldierStopsAndStaysDown) {
    auto slots = mission(1);
    CharacterDamage* cd = soldier(slots[0], {0, 1, 10}, false);
    AI* ai = slots[0]->addComponent<AI>();
    frames(1);
    cd->ApplyDamage(100, {0, 0, 1}, {0, 1, 0});
    run(2.0);
    EXPECT_TRUE(ai->stopped());
    EXPECT_FALSE(slots[0]->destroyed());
    // Hidden and shown again, as an ambush used twice does: still down.
    slots[0]->setActive(false);
    // Showing the object again must not restart the AI or count the death anew.
    slots[0]->setActive(true);
    run(1.0);
    EXPECT_TRUE(ai->stopped());
    EXPECT_EQ(logic->enemyKilled, 1);
    EXPECT_TRUE(logic->EnemyAlive) << "only a replaced enemy hands its spot to the respawn";
}

TEST_F(CharacterDamageTest, TheDeadBodyTakesThePoseAndTheSoldierGoesASecondLater) {
    auto slots = mission(2);
    CharacterDamage* cd = soldier(slots[0], {3, 1, 10}, true);
    // The turned root and the bent arm make the world-space comparison below fail unless both the
    // soldier's own rotation and the local pose of its parts are carried over.
    slots[0]->setRotation(angleAxis(90, axis::up));
    Object* arm = slots[0]->findChild("Model/ArmR");
    arm->setLocalPosition({0.3f, 0.5f, 0.1f});
    arm->setLocalRotation(angleAxis(-70, axis::right));
    frames(1);
    cd->ApplyDamage(100, {0, 0, 0}, {3, 1, 0});
    // The body exists as soon as ApplyDamage returns. It is compared before any frame runs, so
    // physics has not yet moved its parts.
    Object* copy = cd->body();
    ASSERT_NE(copy, nullptr);
    Object* copyArm = copy->findChild("Model/ArmR");
    EXPECT_LT(distance(copyArm->position(), arm->position()), 1e-4f);
    EXPECT_LT(angleBetween(copyArm->rotation(), arm->rotation()), 0.01f);
    EXPECT_FALSE(logic->EnemyAlive);
    // The mission object itself is moved to where the soldier fell.
    EXPECT_EQ(logic->object().position(), Vec3(3, 1, 10));
    ObjectRef living = slots[0];
    // 0.9 s and then 1.1 s after the kill bracket the one-second removal. The check uses an
    // ObjectRef, which turns false once its object is destroyed.
    run(0.9);
    EXPECT_TRUE(living);
    run(0.2);
    EXPECT_FALSE(living);
}

TEST_F(CharacterDamageTest, TheKillingShotThrowsThePartItMeetsAnExplosionThrowsTheChest) {
    // `dir` and `from` go straight into ApplyDamage; `pushed` names the one part that must move
    // and `along` the direction it must move in.
    struct Case {
        const char* name;
        Vec3 dir, from;
        const char* pushed;
        Vec3 along;
    };
    // The side shot comes from -X, where ArmL at x = -0.3 lies in front of the chest. The shot in
    // the back starts at x = 0.05 and drifts -0.01 per unit, so after 4 units it passes x = 0.01,
    // within the chest. The explosion has a zero direction, so its push has to come from the line
    // between `from` at z = 4 and the body at z = 10.
    const Case cases[] = {
        {"rifle shot from the side", {1, 0, 0}, {-5, 1.7f, 10}, "ArmL", {1, 0, 0}},
        {"rifle shot in the back", {-0.01f, 0, 1}, {0.05f, 1.4f, 6}, "Chest", {0, 0, 1}},
        {"explosion in front", {0, 0, 0}, {0, 1.3f, 4}, "Chest", {0, 0, 1}},
        {"shot straight down the z axis", {0, 0, 1}, {0, 1.3f, 4}, "Chest", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the whole fixture for each case, so no kill or body carries over; the last
        // SetUp is paired with the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
        auto slots = mission(2);
        CharacterDamage* cd = soldier(slots[0], {0, 1, 10}, true);
        frames(1);
        cd->ApplyDamage(100, c.dir, c.from);
        Object* copy = cd->body();
        ASSERT_NE(copy, nullptr);
        Body* pushed = copy->findChild(std::string("Model/") + c.pushed)->getComponent<Body>();
        const Vec3 v = pushed->velocity();
        EXPECT_GT(dot(v, c.along), 1.0f) << v.x << " " << v.y << " " << v.z;
        // Velocities are read with no frame in between, so they hold the push alone and the other
        // parts must still be at rest.
        for (Body* other : copy->getComponentsInChildren<Body>()) {
            if (other == pushed) continue;
            EXPECT_LT(length(other->velocity()), 0.01f) << other->object().name();
        }
    }
}

TEST_F(CharacterDamageTest, ARemovedBodyGoesAfterItsTimeAndLeavesItsGunPickup) {
    auto slots = mission(2);
    CharacterDamage* cd = soldier(slots[0], {0, 1, 10}, true);
    cd->removeBody = true;
    cd->bodyStayTime = 2.0f;
    frames(1);
    cd->ApplyDamage(100, {0, 0, 0}, {0, 1, 0});
    ObjectRef copy = cd->body();
    ASSERT_TRUE(copy);
    // The pickup is made a child of the body, so it would be destroyed along with it unless it is
    // detached first; the null parent below proves the detaching.
    Object* gun = obj("GunPickup", copy.get());
    copy->getComponent<RemoveBody>()->GunPickup = gun;
    // Checks at 1.8 s and 2.2 s bracket the stay time of 2 s.
    run(1.8);
    EXPECT_TRUE(copy);
    run(0.4);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(gun->destroyed());
    EXPECT_EQ(gun->parent(), nullptr);
}

TEST_F(CharacterDamageTest, AKeptBodyStaysForGood) {
    auto slots = mission(2);
    CharacterDamage* cd = soldier(slots[0], {0, 1, 10}, true);
    // The stay time is short but removeBody keeps its default, so the 3 s run shows that the time
    // alone removes nothing.
    cd->bodyStayTime = 0.5f;
    frames(1);
    cd->ApplyDamage(100, {0, 0, 0}, {0, 1, 0});
    ObjectRef copy = cd->body();
    run(3.0);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->getComponent<RemoveBody>()->enabled());
}

}  // namespace
}  // namespace sl::enemy_test
