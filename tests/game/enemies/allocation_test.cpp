// [enemies][perf] A fight in its steady state allocates nothing per frame on the enemies' side:
// soldiers looking, chasing, shooting, their clips and their tracers.
#include "engine/anim/anim_system.h"
#include "engine/core/engine.h"
#include "game/enemies/NPCAttack.h"
#include "tests/game/enemies/enemy_fixture.h"
#include "tests/support/counting_allocator.h"

namespace sl::enemy_test {
namespace {

class EnemyAllocationTest : public EnemyMission {};

TEST_F(EnemyAllocationTest, AFightingSquadAllocatesNothingPerFrame) {
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under the sanitizer";
    installAnim(engine);
    mission(0);
    rig({0, 0, -150});
    // The squad hunts a stand-in target: the player's own reaction to a hit (health text, pain
    // flash) is the player's business and not counted here.
    Object* decoy = obj("Decoy", levelsRoot->child(0));
    decoy->setPosition({0, 1, 0});
    decoy->addComponent<CapsuleCollider>();
    std::vector<NPCAttack*> guns;
    for (int i = 0; i < 6; ++i) {
        const float a = 1.047f * static_cast<float>(i);
        Object* e = enemy(i % 2 ? "enemy_patroller.json" : "enemy_heavy.json", {std::sin(a) * 12, 0, std::cos(a) * 12},
                          a * 57.3f + 180);
        e->getComponent<CharacterDamage>()->hitPoints = 1e9f;
        e->getComponent<AI>()->target = decoy;
        // They hold a ring 10 units out rather than crowd onto the target: new contacts between
        // soldiers are the physics world's bookkeeping, not theirs.
        e->getComponent<AI>()->dontComeCloserRange = 10;
        NPCAttack* gun = e->getComponent<NPCAttack>();
        // The silent audio backend keeps a record of every sound it plays; that record is the
        // test backend's, not the gun's.
        gun->firesnd = {};
        guns.push_back(gun);
    }
    run(8);  // every soldier has seen the target, closed in and fired
    int before = 0;
    for (NPCAttack* g : guns) before += g->shotsTotal();
    ASSERT_GT(before, 0);
    long allocations = 0;
    {
        test::AllocationCount count;
        frames(180);
        allocations = count.value();
    }
    int after = 0;
    for (NPCAttack* g : guns) after += g->shotsTotal();
    EXPECT_GT(after, before) << "the squad kept firing while counted";
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace sl::enemy_test
