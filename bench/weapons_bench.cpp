// The cost of automatic fire in the shipped "MainGame" scene with every headless service: the
// same mission frame idle (/0) and with the rifle firing one shot every frame (/1) - a shot, its
// ray, its mark, its shell, its sound and its burst - with the heap allocations a frame makes
// once the pools are full.
#include "game/enemies/CharacterDamage.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#define SL_ALLOCATION_COUNT_ONLY  // mission_bench.cpp replaces operator new for the binary
#include "engine/core/log.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/shipped_game.h"

#include <benchmark/benchmark.h>

namespace sl {
namespace {

void BM_AutomaticFireFrame(benchmark::State& state) {
    log::setLevel(log::Level::Warn);
    Store store;
    {
        Engine engine;
        if (!test::openShippedMission(engine, store, false)) {
            state.SkipWithError("MainGame did not load");
            return;
        }
        // The range stays open: the soldiers stand down, so nobody wins or loses the mission
        // while the rifle fires at the ground ahead.
        for (CharacterDamage* enemy : engine.findAllOfType<CharacterDamage>()) enemy->object().setActive(false);
        engine.runFrames(30, 1.0 / 60);
        if (GameLogic* logic = GameLogic::instance.get()) logic->AcceptBtn();
        PlayerWeapons* rack = engine.findOfType<PlayerWeapons>();
        FPSPlayerController* pad = FPSPlayerController::find(engine);
        if (!rack || !pad) {
            state.SkipWithError("no rack or controller in MainGame");
            return;
        }
        engine.runFrames(150, 1.0 / 60);
        if (FPSPlayer* fps = engine.findOfType<FPSPlayer>()) fps->invulnerable = true;
        rack->startRoutine(rack->SelectWeapon(1));
        engine.runFrames(90, 1.0 / 60);
        WeaponBehavior* rifle = rack->weaponAt(1);
        const bool firing = state.range(0) != 0;
        if (firing) {
            rifle->fireRate = 0;  // a shot every frame
            rifle->useRecoilIncrease = false;
            rifle->bulletsPerClip = rifle->bulletsLeft = 100000000;
            pad->fireHold = true;
        }
        engine.runFrames(2400, 1.0 / 60);  // 40 s: every pool is full and being reused
        const int shotsBefore = rifle->shotsFired();
        long allocations = 0;
        for (auto _ : state) {
            test::AllocationCount count;
            engine.frame(1.0 / 60);
            allocations += count.value();
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["allocs"] = static_cast<double>(allocations) / frames;
        state.counters["shots"] = static_cast<double>(rifle->shotsFired() - shotsBefore) / frames;
        state.counters["objects"] = static_cast<double>(engine.objectCount());
        if (engine.activeScene().name() != "MainGame")
            state.SkipWithError(("the mission ended during the run: " + engine.activeScene().name()).c_str());
    }
    setStore(nullptr);
    log::setLevel(log::Level::Info);
}
BENCHMARK(BM_AutomaticFireFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
