// [enemies] The enemy gun and the ambushes: bursts and their random length, shots that reach
// another enemy, and hidden enemies shown by a trigger volume or a used object.
#include "engine/core/engine.h"
#include "game/enemies/MonsterTrigger.h"
#include "game/enemies/NPCAttack.h"
#include "tests/game/enemies/enemy_fixture.h"

#include <set>

namespace sl::enemy_test {
namespace {

// Drives enemy guns directly with "Fire" messages and records when their shot counter changes,
// which gives the length and spacing of a burst. The ambush tests further down add a player rig
// and check that hidden enemies appear through a trigger volume or a used object, and that they
// count toward the mission while hidden. All of them build the mission with no slots and place
// template guards under the level's enemy list instead.
class NPCAttackTest : public EnemyMission {
protected:
    // A guard in a mission without a player never looks: its gun fires only when told to.
    NPCAttack* gunAt(Vec3 feet) { return enemy("enemy_guard.json", feet)->getComponent<NPCAttack>(); }
    // The times of the shots that follow one "Fire".
    std::vector<double> burst(NPCAttack* gun) {
        std::vector<double> at;
        gun->object().send("Fire");
        // A shot may be fired within the "Fire" message itself, before any frame, so a counter
        // already above zero is recorded at the current time.
        int last = gun->shotsTotal();
        if (last) at.push_back(engine.time().time);
        for (int i = 0; i < 90; ++i) {
            frames(1);
            // Compares for change, not amount: two shots in one frame would give a single entry.
            if (gun->shotsTotal() != last) at.push_back(engine.time().time);
            last = gun->shotsTotal();
        }
        return at;
    }
};

TEST_F(NPCAttackTest, OneFireGivesABurstOfBurstShotsAboutFireRateApart) {
    mission(0);
    NPCAttack* gun = gunAt({0, 0, 0});
    frames(2);
    EXPECT_EQ(burst(gun).size(), 1u) << "the default gun fires once per Fire";
    gun->burstShots = 3;
    std::vector<double> at = burst(gun);
    ASSERT_EQ(at.size(), 3u);
    // Shots can only fall on whole frames, so the spacing may be off by about a frame.
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.1, 0.02);
}

// The length is burstShots plus a draw from 0 to randomShots - 1: with 2 and 3 that is 2, 3 or 4.
// If the three are equally likely, 40 bursts miss one of them less than once in a million runs.
TEST_F(NPCAttackTest, ARandomBurstDrawsItsLengthOncePerBurst) {
    mission(0);
    NPCAttack* gun = gunAt({0, 0, 0});
    gun->burstShots = 2;
    gun->randomShots = 3;
    frames(2);
    std::set<size_t> lengths;
    for (int i = 0; i < 40; ++i) lengths.insert(burst(gun).size());
    EXPECT_EQ(lengths, (std::set<size_t>{2, 3, 4}));
}

TEST_F(NPCAttackTest, AGunWithAnEmptyClipNeverFires) {
    mission(0);
    NPCAttack* gun = gunAt({0, 0, 0});
    gun->bulletsPerClip = 0;
    frames(2);
    EXPECT_TRUE(burst(gun).empty());
}

TEST_F(NPCAttackTest, TheFartherOfTwoInALineHitsTheNearerThroughItsHitPoints) {
    mission(0);
    NPCAttack* gun = gunAt({0, 0, 0});
    Object* near = &gunAt({0, 0, 5})->object();
    gun->inaccuracy = 0;
    frames(2);
    // Aims through the nearer guard at z = 5 toward a point at z = 10; with no inaccuracy the shot
    // has to meet the guard on the way.
    gun->AIComponent->lastVisiblePlayerPosition = {0, 1.2f, 10};
    CharacterDamage* cd = near->getComponent<CharacterDamage>();
    const float before = cd->hitPoints;
    burst(gun);
    EXPECT_LT(cd->hitPoints, before);
    // One shot takes between one and two times the gun's damage, so the test bounds the loss
    // instead of fixing it.
    EXPECT_GE(before - cd->hitPoints, gun->damage);
    EXPECT_LE(before - cd->hitPoints, 2 * gun->damage);
    // The gun passes a zero direction and its own position, the same form the explosion case of
    // the damage tests uses, so the victim has to work out the push from the position.
    EXPECT_EQ(cd->attackDir2, Vec3(0));
    EXPECT_EQ(cd->attackerPos2, gun->object().position());
}

class AmbushTest : public EnemyMission {};

TEST_F(AmbushTest, WalkingIntoTheVolumeShowsTheHiddenEnemiesOnce) {
    mission(0);
    rig({0, 0, -10});
    Object* a = enemy("enemy_guard.json", {-5, 0, 20});
    Object* b = enemy("enemy_guard.json", {5, 0, 20});
    Object* zone = obj("AmbushZone", levelsRoot->child(0));
    zone->setPosition({0, 1, 0});
    zone->addComponent<BoxCollider>()->setSize({6, 3, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    // The empty entry sits between the two enemies on purpose: it must be skipped without ending
    // the loop, or `b` would never be hidden or shown.
    zone->addComponent<MonsterTrigger>()->npcsToTrigger = {a, nullptr, b};
    frames(3);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(logic->enemyToKill, 2) << "hidden enemies still count";
    ObjectRef trigger = zone;
    // The volume is 2 deep around z = 0, so it spans z from -1 to 1; the player jumps into it from
    // z = -10.
    playerObj->setPosition({0, 1, 0});
    run(0.2);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(trigger) << "the trigger goes once sprung";
    EXPECT_NE(a->getComponent<AI>()->target.get(), nullptr) << "shown enemies run their set-up";
}

TEST_F(AmbushTest, UsingTheMarkedObjectShowsItsEnemiesAndCanBeUsedAgain) {
    mission(0);
    rig({0, 0, -10});
    Object* a = enemy("enemy_guard.json", {0, 0, 20});
    Object* crate = obj("Radio", levelsRoot->child(0));
    auto* trap = crate->addComponent<MonsterItemTrap>();
    trap->npcsToTrigger = {a};
    frames(2);
    EXPECT_FALSE(a->activeSelf());
    crate->sendUpwards("ActivateObject");
    EXPECT_TRUE(a->activeSelf());
    // Hidden again by hand, so the second use has something to show; unlike the volume, the used
    // object keeps working.
    a->setActive(false);
    crate->sendUpwards("ActivateObject");
    EXPECT_TRUE(a->activeSelf());
}

TEST_F(AmbushTest, TheMissionIsNotWonBeforeTheHiddenEnemiesAreShownAndKilled) {
    mission(0);
    rig({0, 0, -10});
    Object* shown = enemy("enemy_guard.json", {0, 0, 40});
    Object* hidden = enemy("enemy_guard.json", {5, 0, 40});
    obj("Radio", levelsRoot->child(0))->addComponent<MonsterItemTrap>()->npcsToTrigger = {hidden};
    frames(2);
    shown->getComponent<CharacterDamage>()->ApplyDamage(500, {0, 0, 0}, {0, 1, 0});
    // Five seconds is longer than the 4 s wait before the success fade, so a mission wrongly won
    // at 1 of 2 kills would have started it by now.
    run(5);
    EXPECT_EQ(fadeTo("LevelCompleted"), nullptr);
    EXPECT_EQ(logic->enemyKilled, 1);
    EXPECT_EQ(logic->enemyToKill, 2);
}

}  // namespace
}  // namespace sl::enemy_test
