// [ui][perf] a HUD in steady state - fingers on the stick and the pad, texts shown, the
// overlay drawing - allocates nothing per frame.
#include "engine/ui/overlay.h"
#include "engine/ui/text.h"
#include "hud_fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation while switched on; the matching deletes free what malloc gave. Under
// AddressSanitizer its own allocator must stay in charge, so the count is not taken there.
#if !defined(__SANITIZE_ADDRESS__)
#define SL_COUNTS_ALLOCATIONS 1
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace sl::test {
namespace {

class Dimmer : public Component {
    SL_COMPONENT(Dimmer)
public:
    static void describe(Describe<Dimmer>&) {}
    void onOverlay() override { Overlay::rect(Overlay::screen(), {0, 0, 0, 0.2f}); }
};

TEST_F(HudTest, SteadyStateHudFramesAllocateNothing) {
#if !defined(SL_COUNTS_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    obj("Pause/Label")->getComponent<Text>()->setText("<b>Paused</b> for a <color=#ff0000>long</color> while");
    engine.createObject("Dim")->addComponent<Dimmer>();
    touch(1, TouchPhase::Began, stickCentre);
    touch(2, TouchPhase::Began, lookSpot);
    touch(3, TouchPhase::Began, fireCentre);
    auto move = [&](int i) {
        touch(1, TouchPhase::Moved, stickCentre + Vec2(float(i % 50), 0));
        touch(2, TouchPhase::Moved, lookSpot + Vec2(float(i % 7), float(i % 3)));
    };
    for (int i = 0; i < 30; ++i) {  // warm-up: buffers reach their working size
        move(i);
        frame();
    }
    g_allocations = 0;
    g_counting = true;
    for (int i = 30; i < 150; ++i) {
        move(i);
        frame();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_NE(gm->xValue, 0.0f);  // the controls were live all along
    EXPECT_EQ(gm->downs, 1);
}

}  // namespace
}  // namespace sl::test
