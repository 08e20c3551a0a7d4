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

class Blinker : public Component {
    SL_COMPONENT(Blinker)
public:
    int blinks = 0;
    static void describe(Describe<Blinker>&) {}
    Routine blinkOnce(double after) {
        co_await wait(after);
        ++blinks;
    }
};

// A sequence started again and again (a retry, a muzzle flash) reuses the frame the last one
// left behind.
TEST(AllocationTest, RestartedSequencesReuseTheirFrames) {
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    Engine e;
    auto* b = e.createObject("b")->addComponent<Blinker>();
    for (int i = 0; i < 8; ++i) b->startRoutine(b->blinkOnce(0.05));
    e.runFrames(10, 1.0 / 60);
    ASSERT_EQ(b->blinks, 8);
    test::AllocationCount count;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 8; ++i) b->startRoutine(b->blinkOnce(0.05));
        e.runFrames(5, 1.0 / 60);
    }
    EXPECT_EQ(b->blinks, 8 + 20 * 8);
    EXPECT_EQ(count.value(), 0);
}

// Stopping one component's sequences leaves every other component's running, wherever their
// slots are among the scheduler's tasks.
TEST(AllocationTest, StopAllEndsOnlyTheOwnersSequences) {
    Engine e;
    std::vector<Blinker*> all;
    for (int i = 0; i < 6; ++i) all.push_back(e.createObject("b")->addComponent<Blinker>());
    for (int round = 0; round < 3; ++round)
        for (Blinker* b : all) b->startRoutine(b->blinkOnce(0.1));
    EXPECT_EQ(e.scheduler().activeCount(), 18u);
    all[2]->stopAllRoutines();
    all[4]->stopAllRoutines();
    EXPECT_EQ(e.scheduler().activeCount(), 12u);
    all[2]->startRoutine(all[2]->blinkOnce(0.1));  // the freed slots serve the next starts
    e.runFrames(12, 1.0 / 60);
    EXPECT_EQ(e.scheduler().activeCount(), 0u);
    for (int i : {0, 1, 3, 5}) EXPECT_EQ(all[size_t(i)]->blinks, 3);
    EXPECT_EQ(all[2]->blinks, 1);
    EXPECT_EQ(all[4]->blinks, 0);
}

}  // namespace
}  // namespace sl
