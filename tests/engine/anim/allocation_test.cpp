// [anim][perf] a steady-state frame of playing, fading and layered clips and a state
// controller allocates nothing.
#include "engine/anim/clip_player.h"
#include "engine/anim/state_controller.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// gcc cannot see that the replaced new and delete below are a malloc/free pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// AddressSanitizer brings its own allocator; counting through it trips its new/free checks.
#ifndef __SANITIZE_ADDRESS__
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace sl {
namespace {

TEST(AnimAllocation, SteadyStateFrameAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#endif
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
        p->state("walk")->layer = -1;
        p->state("run")->layer = -1;
        p->play("walk");
        p->play("shoot");
    }
    engine.runFrames(5, 1.0 / 60.0);
    g_allocations = 0;
    g_counting = true;
    engine.runFrames(120, 1.0 / 60.0);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
}  // namespace sl
