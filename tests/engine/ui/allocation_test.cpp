// [ui][perf] a HUD in steady state - fingers on the stick and the pad, texts shown, the
// overlay drawing - allocates nothing per frame.
#include "engine/ui/overlay.h"
#include "engine/ui/text.h"
#include "hud_fixture.h"


#include "tests/support/counting_allocator.h"

namespace sl::test {
namespace {

class Dimmer : public Component {
    SL_COMPONENT(Dimmer)
public:
    static void describe(Describe<Dimmer>&) {}
    void onOverlay() override { Overlay::rect(Overlay::screen(), {0, 0, 0, 0.2f}); }
};

TEST_F(HudTest, SteadyStateHudFramesAllocateNothing) {
    if (!kCountsAllocations) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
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
    long allocations = 0;
    {
        AllocationCount count;
        for (int i = 30; i < 150; ++i) {
            move(i);
            frame();
        }
        allocations = count.value();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_NE(gm->xValue, 0.0f);  // the controls were live all along
    EXPECT_EQ(gm->downs, 1);
}

}  // namespace
}  // namespace sl::test
