// Plane extraction from a view-projection matrix and box tests against it.
#include "engine/render/frustum.h"

namespace sl {

Aabb transformBounds(const Aabb& local, const Mat4& m) {
    // Centre and extents: the moved extents are the absolute matrix times the local extents.
    Vec3 c = Vec3(m * Vec4(local.center(), 1));
    Vec3 e = local.extents();
    Vec3 r{0};
    for (int col = 0; col < 3; ++col)
        r += glm::abs(Vec3(m[col])) * e[col];
    return {c - r, c + r};
}

Frustum Frustum::fromViewProjection(const Mat4& vp) {
    Frustum f;
    const Vec4 row0{vp[0][0], vp[1][0], vp[2][0], vp[3][0]};
    const Vec4 row1{vp[0][1], vp[1][1], vp[2][1], vp[3][1]};
    const Vec4 row2{vp[0][2], vp[1][2], vp[2][2], vp[3][2]};
    const Vec4 row3{vp[0][3], vp[1][3], vp[2][3], vp[3][3]};
    f.planes[0] = row3 + row0;  // left
    f.planes[1] = row3 - row0;  // right
    f.planes[2] = row3 + row1;  // bottom
    f.planes[3] = row3 - row1;  // top
    f.planes[4] = row3 + row2;  // near
    f.planes[5] = row3 - row2;  // far
    for (Vec4& p : f.planes) {
        float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::intersects(const Aabb& box) const {
    for (const Vec4& p : planes) {
        // The corner furthest along the plane normal: if even it is outside, the box is.
        Vec3 v{p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y, p.z >= 0 ? box.max.z : box.min.z};
        if (glm::dot(Vec3(p), v) + p.w < 0) return false;
    }
    return true;
}

bool Frustum::intersectsSphere(Vec3 c, float radius) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
    return true;
}

}  // namespace sl
