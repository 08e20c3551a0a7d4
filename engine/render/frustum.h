// The view volume of a camera as six planes, for culling bounds before they are drawn.
#pragma once

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace sl {

// World-space bounds of local bounds under a transform (a box that holds the moved box).
Aabb transformBounds(const Aabb& local, const Mat4& toWorld);

struct Frustum {
    // Planes as (normal, distance): a point p is inside when dot(n, p) + d >= 0 for all six.
    Vec4 planes[6];

    // From a view-projection matrix whose clip depth runs -1..1.
    static Frustum fromViewProjection(const Mat4& viewProjection);
    // False only when the box lies wholly outside one plane (conservative near the corners).
    bool intersects(const Aabb& box) const;
    bool intersectsSphere(Vec3 center, float radius) const;
};

}  // namespace sl
