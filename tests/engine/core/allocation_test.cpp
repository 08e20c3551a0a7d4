// [core][perf] a steady-state frame allocates nothing: ticking components and waiting sequences.
#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace sl {
namespace {

class Busy : public Component {
    SL_COMPONENT(Busy)
public:
    float t = 0;
    static void describe(Describe<Busy>&) {}
    void update() override { t += engine().time().deltaTime(); }
    void fixedUpdate() override { t -= 0.001f; }
    Routine everyFrame() {
        for (;;) co_await nextFrame();
    }
    Routine everyTenth() {
        for (;;) co_await wait(0.1);
    }
    Routine everyStep() {
        for (;;) co_await nextFixedStep();
    }
};

TEST(AllocationTest, SteadyStateFramesAllocateNothing) {
    Engine e;
    for (int i = 0; i < 200; ++i) {
        auto* b = e.createObject("b")->addComponent<Busy>();
        b->startRoutine(b->everyFrame());
        b->startRoutine(b->everyTenth());
        b->startRoutine(b->everyStep());
    }
    e.runFrames(30, 1.0 / 60);  // queues and lists reach their working size
    g_allocations = 0;
    g_counting = true;
    e.runFrames(120, 1.0 / 60);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
}  // namespace sl
