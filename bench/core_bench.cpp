// Cost of the engine's frame loop, of resuming sequences, and of one store flush.
#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"
#include "engine/store/store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace sl {
namespace {

class IdleComp : public Component {
    SL_COMPONENT(IdleComp)
public:
    static void describe(Describe<IdleComp>&) {}
};

class TickComp : public Component {
    SL_COMPONENT(TickComp)
public:
    float acc = 0;
    static void describe(Describe<TickComp>&) {}
    void update() override { acc += engine().time().deltaTime(); }
};

class Waiter : public Component {
    SL_COMPONENT(Waiter)
public:
    static void describe(Describe<Waiter>&) {}
    Routine loop() {
        for (;;) co_await nextFrame();
    }
};

template <class C>
void frameWith(benchmark::State& state) {
    Engine e;
    for (int i = 0; i < state.range(0); ++i) e.createObject("o")->addComponent<C>();
    e.frame(1.0 / 60);
    for (auto _ : state) e.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameIdleComponents(benchmark::State& s) { frameWith<IdleComp>(s); }
void BM_FrameTickingComponents(benchmark::State& s) { frameWith<TickComp>(s); }
BENCHMARK(BM_FrameIdleComponents)->Arg(1000);
BENCHMARK(BM_FrameTickingComponents)->Arg(1000);

// Every sequence waits for the next frame, so each frame resumes all of them once.
void BM_ResumeWaitingSequences(benchmark::State& state) {
    Engine e;
    auto* w = e.createObject("w")->addComponent<Waiter>();
    for (int i = 0; i < state.range(0); ++i) w->startRoutine(w->loop());
    e.frame(1.0 / 60);
    for (auto _ : state) e.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResumeWaitingSequences)->Arg(10000);

// A flush of a mission's worth of progress writes, committed durably (WAL, synchronous full).
void BM_StoreFlush(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("sl-bench-store-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        Store s((dir / "profile.db").string());
        int i = 0;
        for (auto _ : state) {
            s.setInt("RewardForThisLevel", ++i);
            s.setInt("coins", i);
            s.setInt("Level2Locked", 0);
            benchmark::DoNotOptimize(s.flush());
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreFlush)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
