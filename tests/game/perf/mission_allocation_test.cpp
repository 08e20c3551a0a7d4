// [mission][perf] the shipped "MainGame" scene with every service a headless run has allocates
// nothing per frame once it has settled: idle, with the bot playing under the soldiers' fire,
// and with the rifle firing a shot every frame (its ray, mark, shell, sound and burst).
#include "engine/content/content.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"
#include "tests/support/shipped_game.h"

namespace sl {
namespace {

constexpr double kDt = 1.0 / 60;

// Heap allocations over `frames` frames, and the most in one.
struct Counted {
    long total = 0, worst = 0;
};
Counted countFrames(Engine& engine, int frames) {
    Counted c;
    for (int f = 0; f < frames; ++f) {
        test::AllocationCount count;
        engine.frame(kDt);
        c.total += count.value();
        c.worst = std::max(c.worst, count.value());
    }
    return c;
}

struct Case {
    const char* name;
    bool autopilot;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MissionAllocationTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        ads::setAdsMode("none");
        setStore(nullptr);
    }
    Store store;
};

TEST_P(MissionAllocationTest, SteadyStateFramesAllocateNothing) {
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    Engine engine;
    ASSERT_TRUE(test::openShippedMission(engine, store, GetParam().autopilot, "sim")) << engine.lastSceneError();
    // The soldiers find and shoot the player; every hit still lands (flash, sound, readout),
    // but a death would end the mission and with it the steady state this measures.
    FPSPlayer* body = engine.findOfType<FPSPlayer>();
    ASSERT_NE(body, nullptr);
    body->invulnerable = true;
    // The autopilot shoots to kill; a death spawns a body and banks coins, which is no steady
    // state. The soldiers soak up every hit here, so the fight goes on.
    for (CharacterDamage* enemy : engine.findAllOfType<CharacterDamage>(true)) enemy->hitPoints = 1e9f;
    // Intro, objective panel and the first steps; queues and lists reach their working size.
    engine.runFrames(60 * 10, kDt);
    ASSERT_TRUE(GameLogic::instance);
    auto enemyShots = [&engine] {
        int n = 0;
        for (NPCAttack* gun : engine.findAllOfType<NPCAttack>()) n += gun->shotsTotal();
        return n;
    };
    const int shotsBefore = enemyShots();
    const Counted c = countFrames(engine, 300);
    ASSERT_EQ(engine.activeScene().name(), "MainGame");
    EXPECT_EQ(c.total, 0) << "over 300 frames; worst frame " << c.worst;
    // The fight is on: the soldiers fire at the player (sounds, tracers, hits, pain flashes).
    if (GetParam().autopilot) {
        EXPECT_GT(enemyShots(), shotsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Mission, MissionAllocationTest,
                         ::testing::Values(Case{"Idle", false}, Case{"Autopilot", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionAllocationTest, AShotEveryFrameAllocatesNothingOnceThePoolsAreFull) {
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    Engine engine;
    ASSERT_TRUE(test::openShippedMission(engine, store, false)) << engine.lastSceneError();
    // An open range: the soldiers stand down and the rifle fires at the ground ahead.
    for (CharacterDamage* enemy : engine.findAllOfType<CharacterDamage>()) enemy->object().setActive(false);
    engine.runFrames(30, kDt);
    ASSERT_TRUE(GameLogic::instance);
    GameLogic::instance->AcceptBtn();
    PlayerWeapons* rack = engine.findOfType<PlayerWeapons>();
    FPSPlayerController* pad = FPSPlayerController::find(engine);
    ASSERT_TRUE(rack && pad);
    engine.runFrames(150, kDt);
    rack->startRoutine(rack->SelectWeapon(1));
    engine.runFrames(90, kDt);
    WeaponBehavior* rifle = rack->weaponAt(1);
    ASSERT_NE(rifle, nullptr);
    rifle->fireRate = 0;
    rifle->useRecoilIncrease = false;
    rifle->bulletsPerClip = rifle->bulletsLeft = 100000000;
    // Every pool a shot draws from (marks, shells, flashes, tracers, bursts) was filled as the
    // level started: a pool made at the first hit clones all its copies in the middle of a fight.
    const size_t objectsBeforeFire = engine.objectCount();
    pad->fireHold = true;
    // Marks, shells, flashes, tracers and bursts: every pool starts to recycle.
    engine.runFrames(60 * 20, kDt);
    EXPECT_EQ(engine.objectCount(), objectsBeforeFire) << "copies cloned after the first shot";
    const int before = rifle->shotsFired();
    const Counted c = countFrames(engine, 300);
    EXPECT_EQ(rifle->shotsFired() - before, 300) << "a shot every frame";
    EXPECT_EQ(c.total, 0) << "over 300 shots; worst frame " << c.worst;
}

}  // namespace
}  // namespace sl
