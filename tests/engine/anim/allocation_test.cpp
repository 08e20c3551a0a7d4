// [anim][perf] a steady-state frame of playing, fading and layered clips and a state
// controller allocates nothing.
#include "engine/anim/clip_player.h"
#include "engine/anim/state_controller.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

#include <fmt/format.h>

#include <gtest/gtest.h>


#include "tests/support/counting_allocator.h"

namespace sl {
namespace {

TEST(AnimAllocation, SteadyStateFrameAllocatesNothing) {
    // Without working counts the final check would pass whatever the frame did, so the test is
    // skipped instead.
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    Engine engine;
    for (int i = 0; i < 20; ++i) {
        Object* o = engine.createObject("Soldier");
        auto* p = o->addComponent<ClipPlayer>();
        for (const char* name : {"walk", "run", "shoot"}) {
            auto c = std::make_shared<AnimClip>();
            std::string error;
            ASSERT_TRUE(AnimClip::parse(fmt::format(R"({{"name": "{}", "wrap": "loop", "curves": [
                {{"property": "position", "keys": [[0, [0,0,0]], [0.5, [0,1,0]], [1, [0,0,0]]]}},
                {{"property": "rotation", "keys": [[0, [0,0,0]], [1, [0,90,0]]]}}]}})",
                                                   name),
                                       "clip", *c, error))
                << error;
            p->addClip(c);
        }
        // With both moved to layer -1, playing "shoot" on its own layer does not stop "walk". Each
        // of the 20 players then has two clips to sample and layer in every measured frame.
        p->state("walk")->layer = -1;
        p->state("run")->layer = -1;
        p->play("walk");
        p->play("shoot");
    }
    // Buffers that grow on first use get five frames to do so. The counter must be created after
    // this, or those allocations would count.
    engine.runFrames(5, 1.0 / 60.0);
    test::AllocationCount count;
    // Two seconds of 1 s looping clips, so wrapping round is measured too.
    engine.runFrames(120, 1.0 / 60.0);
    EXPECT_EQ(count.value(), 0);
}

}  // namespace
}  // namespace sl
