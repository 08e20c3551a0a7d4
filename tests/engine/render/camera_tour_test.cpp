// [render] The menu's camera tour passes through every spot, loops without a jump and looks
// at its target.
#include "engine/render/camera_tour.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

TEST(CameraTour, PassesEverySpotLoopsSmoothlyAndLooksAtTheTarget) {
    Engine engine;
    Object* o = engine.createObject("Cam");
    auto* tour = o->addComponent<CameraTour>();
    tour->spots = {{-10, 5, 0}, {0, 5, 10}, {10, 5, 0}, {0, 5, -10}};
    tour->target = {0, 1, 0};
    tour->secondsPerSpot = 4;
    for (int i = 0; i < 4; ++i) EXPECT_LT(distance(tour->positionAt(i * 4.0), tour->spots[i]), 1e-4f) << "spot " << i;
    EXPECT_LT(distance(tour->positionAt(16.0), tour->spots[0]), 1e-4f) << "back to the first";
    // No jump anywhere along the loop, including where it closes.
    for (double t = 0; t < 16.5; t += 0.05) EXPECT_LT(distance(tour->positionAt(t), tour->positionAt(t + 0.05)), 0.5f);

    engine.runFrames(30, 1.0 / 60);
    const Vec3 toTarget = normalizeSafe(tour->target - o->position());
    EXPECT_GT(dot(o->forward(), toTarget), 0.999f);
    EXPECT_GT(distance(o->position(), tour->spots[0]), 0.1f) << "it moved on";
}

}  // namespace
}  // namespace sl
