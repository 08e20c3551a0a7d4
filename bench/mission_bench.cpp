// A whole mission frame: the shipped "MainGame" scene with every service a headless run has
// (physics, input, audio, animation, interface on the null renderer), idle (/0) and with the
// autopilot walking and fighting (/1), with the heap allocations a frame makes. The second
// argument is the mission: each shipped level is measured with the autopilot in its fight.
#include "engine/core/log.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/shipped_game.h"

#include <benchmark/benchmark.h>

#if __has_include("game/enemies/CharacterDamage.h")
#include "game/enemies/CharacterDamage.h"
#define SL_BENCH_ENEMIES 1
#endif

namespace sl {
namespace {

void BM_MissionFrame(benchmark::State& state) {
    log::setLevel(log::Level::Warn);
    const int level = static_cast<int>(state.range(1));
    Store store;
    {
        Engine engine;
        // The rifle never runs dry, so the fight goes on.
        store.setInt("gun0bullets", 1000000);
        if (!test::openShippedMission(engine, store, state.range(0) != 0, "none", level)) {
            state.SkipWithError("MainGame did not load");
            return;
        }
        // A fight that never ends: nobody can die, so every frame measured is one of the mission.
        for (FPSPlayer* p : engine.findAllOfType<FPSPlayer>(true)) p->invulnerable = true;
#ifdef SL_BENCH_ENEMIES
        for (CharacterDamage* d : engine.findAllOfType<CharacterDamage>(true)) d->hitPoints = 1e9f;
#endif
        engine.runFrames(120, 1.0 / 60);
        if (GameLogic* logic = GameLogic::instance.get(); !logic || int(logic->levels.size()) < level) {
            state.SkipWithError("MainGame does not ship this level");
            setStore(nullptr);
            return;
        }
        // The level's soldiers hunt the player: keep them from ending the run mid-measurement.
        if (GameLogic* logic = GameLogic::instance.get())
            if (Object* p = logic->player.get())
                if (FPSPlayer* fps = p->getComponent<FPSPlayer>()) fps->invulnerable = true;
        long allocations = 0;
        for (auto _ : state) {
            test::AllocationCount count;
            engine.frame(1.0 / 60);
            allocations += count.value();
        }
        state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
        state.counters["objects"] = static_cast<double>(engine.objectCount());
        if (engine.activeScene().name() != "MainGame") state.SkipWithError("the mission ended during the run");
    }
    setStore(nullptr);
    log::setLevel(log::Level::Info);
}
// Idle and fighting in level 1, then the autopilot's fight in every mission.
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"autopilot", "level"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Args({0, 1});
        for (int level = 1; level <= 10; ++level) b->Args({1, level});
    })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
