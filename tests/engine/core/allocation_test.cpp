// [core][perf] a steady-state frame allocates nothing: ticking components and waiting sequences.
#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"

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
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    Engine e;
    for (int i = 0; i < 200; ++i) {
        auto* b = e.createObject("b")->addComponent<Busy>();
        b->startRoutine(b->everyFrame());
        b->startRoutine(b->everyTenth());
        b->startRoutine(b->everyStep());
    }
    e.runFrames(30, 1.0 / 60);  // queues and lists reach their working size
    test::AllocationCount count;
    e.runFrames(120, 1.0 / 60);
    EXPECT_EQ(count.value(), 0);
}

}  // namespace
}  // namespace sl
