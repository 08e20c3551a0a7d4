/*
 * Places its object each frame at its starting position plus an offset worked out from total
 * elapsed time, so no error builds up from step to step.
 */
#include "game/ambience/ScrollingWater.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

#include <cmath>

namespace sl {

void ScrollingWater::describe(Describe<ScrollingWater>& d) { d.SL_FIELD(speed).SL_FIELD(period); }

Vec2 ScrollingWater::offsetAt(double seconds, Vec2 speed, Vec2 period) {
    auto wrap = [&](float v, float p) -> float {
        if (p <= 0) return 0;
        // fmod keeps the sign of the distance, so a negative speed needs one period added: -0.3
        // with a period of 2 becomes 1.7.
        const double w = std::fmod(seconds * v, static_cast<double>(p));
        return static_cast<float>(w < 0 ? w + p : w);
    };
    return {wrap(speed.x, period.x), wrap(speed.y, period.y)};
}

void ScrollingWater::start() {
    origin_ = object().localPosition();
    if (const MeshRenderer* m = object().getComponent<MeshRenderer>(); m && m->mesh.kind == MeshKind::Plane) {
        // A plane 20 long tiled 10 times repeats every 2. If no period can be derived it stays 0,
        // and wrap holds that axis still.
        if (period.x <= 0 && m->tiling.x > 0) period.x = m->mesh.size.x / m->tiling.x;
        if (period.y <= 0 && m->tiling.y > 0) period.y = m->mesh.size.z / m->tiling.y;
    }
}

void ScrollingWater::update() {
    clock_ += engine().time().frameDelta;
    const Vec2 o = offsetAt(clock_, speed, period);
    object().setLocalPosition(origin_ + Vec3(o.x, 0, o.y));
}

}  // namespace sl
