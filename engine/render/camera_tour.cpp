/*
 * Advances a clock on unscaled time, turns it into a point on a closed Catmull-Rom loop, then
 * moves the object there before aiming it, since the aim depends on the new position.
 */
#include "engine/render/camera_tour.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

#include <cmath>

namespace sl {

void CameraTour::describe(Describe<CameraTour>& d) { d.SL_FIELD(spots).SL_FIELD(target).SL_FIELD(secondsPerSpot); }

void CameraTour::start() { update(); }

Vec3 CameraTour::positionAt(double t) const {
    const int n = static_cast<int>(spots.size());
    if (n == 0) return object().position();
    if (n == 1) return spots[0];
    const double legs = t / std::max(secondsPerSpot, 0.1f);
    // With three spots and 12 seconds per spot, t = 30 gives legs = 2.5, so i = 2 and u = 0.5:
    // halfway from spots[2] back to spots[0].
    const int i = static_cast<int>(std::floor(legs)) % n;
    const float u = static_cast<float>(legs - std::floor(legs));
    // Catmull-Rom through the neighbours: no corner at any spot.
    const Vec3 &p0 = spots[(i + n - 1) % n], &p1 = spots[i], &p2 = spots[(i + 1) % n], &p3 = spots[(i + 2) % n];
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

void CameraTour::update() {
    clock_ += engine().time().unscaledDelta;
    object().setPosition(positionAt(clock_));
    object().lookAt(target);
}

}  // namespace sl
