// Closed-form rays and upright-capsule sweeps. A sweep is a ray from the capsule's centre
// against the shape grown by the capsule (the Minkowski sum): a box grown by a capsule that
// lies along one of its axes is a longer box with rounded edges, a sphere or a parallel capsule
// grown by one is again a capsule.
#include "engine/physics/exact_shapes.h"

#include "engine/physics/bullet_internal.h"

#include <cmath>
#include <limits>

namespace sl::exact {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// How close to parallel a capsule must be to a box axis or another capsule for the closed form.
constexpr float kParallel = 1 - 1e-5f;

Vec3 unit(int axis, float sign) {
    Vec3 v(0);
    v[axis] = sign;
    return v;
}

float sgn(float x) { return x < 0 ? -1.0f : 1.0f; }

// Ray against the box [-e, e]: entry and exit distances and the axis of the entry face.
bool slab(Vec3 o, Vec3 d, Vec3 e, float& tEnter, float& tExit, int& axis) {
    tEnter = -kInf;
    tExit = kInf;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > e[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        const float a = (-e[i] - o[i]) * inv, b = (e[i] - o[i]) * inv;
        // Which side of a box a ray meets first is as random as the level: selects, not guesses.
        const float t0 = std::min(a, b), t1 = std::max(a, b);
        const bool enters = t0 > tEnter;
        axis = enters ? i : axis;
        tEnter = enters ? t0 : tEnter;
        tExit = std::min(tExit, t1);
    }
    return tEnter <= tExit && axis >= 0 && tExit >= 0;
}

Result raySphere(Vec3 o, Vec3 d, Vec3 c, float r, float maxT, float& t, Vec3& normal) {
    const Vec3 oc = o - c;
    const float c2 = dot(oc, oc) - r * r;
    if (c2 <= 0) return Result::Unsupported;
    const float b = dot(oc, d);
    const float h = b * b - c2;
    if (b > 0 || h < 0) return Result::Miss;
    const float tt = -b - std::sqrt(h);
    if (tt < 0 || tt > maxT) return Result::Miss;
    t = tt;
    normal = normalizeSafe(oc + d * tt);
    return Result::Hit;
}

}  // namespace

Result rayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float maxT, float& t, Vec3& normal) {
    const Vec3 ba = b - a, oa = o - a;
    const float baba = dot(ba, ba);
    if (baba < 1e-12f) return raySphere(o, d, a, r, maxT, t, normal);
    const float baoa = dot(ba, oa);
    {
        const float h = std::clamp(baoa / baba, 0.0f, 1.0f);
        const Vec3 off = oa - ba * h;
        if (dot(off, off) <= r * r) return Result::Unsupported;
    }
    const float bard = dot(ba, d);
    const float A = baba - bard * bard;
    if (A > 1e-9f * baba) {
        const float B = baba * dot(d, oa) - baoa * bard;
        const float C = baba * dot(oa, oa) - baoa * baoa - r * r * baba;
        const float H = B * B - A * C;
        if (H < 0) return Result::Miss;  // misses the infinite cylinder, so the caps too
        const float tt = (-B - std::sqrt(H)) / A;
        const float y = baoa + tt * bard;
        if (y > 0 && y < baba) {
            if (tt < 0 || tt > maxT) return Result::Miss;
            t = tt;
            normal = normalizeSafe(oa + d * tt - ba * (y / baba));
            return Result::Hit;
        }
    }
    // Through an end cap: the nearer of the two end spheres.
    float t0 = kInf, t1 = kInf;
    Vec3 n0, n1;
    const bool h0 = raySphere(o, d, a, r, maxT, t0, n0) == Result::Hit;
    const bool h1 = raySphere(o, d, b, r, maxT, t1, n1) == Result::Hit;
    if (!h0 && !h1) return Result::Miss;
    if (h0 && (!h1 || t0 <= t1)) {
        t = t0;
        normal = n0;
    } else {
        t = t1;
        normal = n1;
    }
    return Result::Hit;
}

Result rayRoundedBox(Vec3 o, Vec3 d, Vec3 e, float r, float maxT, float& t, Vec3& normal) {
    {
        const Vec3 q = absEach(o) - e;
        const float deepest = std::max(q.x, std::max(q.y, q.z));
        // A plain box (every ray's, and a sweep's against a box with no rounding to add) needs
        // no distance to its surface: starting in it is starting on its inside.
        if (r == 0 ? deepest <= 0 : length(maxEach(q, Vec3(0))) + std::min(deepest, 0.0f) - r <= 0)
            return Result::Unsupported;
    }
    float t0, t1;
    int ax;
    if (!slab(o, d, e + Vec3(r), t0, t1, ax) || t0 > maxT) return Result::Miss;
    const auto face = [&] {
        t = t0;
        normal = unit(ax, -sgn(d[ax]));
        return Result::Hit;
    };
    if (r <= 0) return face();
    // Starting inside the grown box (but outside the rounded one) means starting by an edge.
    bool corner = t0 < 0;
    const Vec3 p = o + d * t0;
    for (int i = 0; i < 3; ++i)
        if (i != ax && std::abs(p[i]) > e[i]) corner = true;
    if (!corner) return face();
    // Entered the grown box at a rounded edge or corner: the rounded box is the union of the
    // box grown by r along each single axis and a capsule of radius r round each edge.
    float best = kInf;
    for (int j = 0; j < 3; ++j) {
        Vec3 ej = e;
        ej[j] += r;
        float a0, a1;
        int aj;
        if (slab(o, d, ej, a0, a1, aj) && a0 >= 0 && a0 < best) {
            best = a0;
            normal = unit(aj, -sgn(d[aj]));
        }
    }
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (int corner2 = 0; corner2 < 4; ++corner2) {
            Vec3 a(0);
            a[i] = (corner2 & 1) ? e[i] : -e[i];
            a[j] = (corner2 & 2) ? e[j] : -e[j];
            Vec3 b = a;
            a[k] = -e[k];
            b[k] = e[k];
            float tt;
            Vec3 nn;
            if (rayCapsule(o, d, a, b, r, best, tt, nn) == Result::Hit && tt < best) {
                best = tt;
                normal = nn;
            }
        }
    }
    if (!(best <= maxT)) return Result::Miss;
    t = best;
    return Result::Hit;
}

namespace {

bool unscaled(const btCollisionShape& s) {
    const btVector3& k = s.getLocalScaling();
    return k.x() == 1 && k.y() == 1 && k.z() == 1;
}

Vec3 capsuleAxis(const btCapsuleShape& c) { return unit(c.getUpAxis(), 1); }

}  // namespace

float surfaceDistance(const btCollisionObject& o, Vec3 p) {
    const btCollisionShape& s = *o.getCollisionShape();
    if (!unscaled(s)) return NAN;
    const Vec3 lp = toVec(o.getWorldTransform().invXform(bt(p)));
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const Vec3 q = absEach(lp) - toVec(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
            return length(maxEach(q, Vec3(0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return length(lp) - static_cast<const btSphereShape&>(s).getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(s);
            const Vec3 u = capsuleAxis(c);
            const Vec3 onAxis = u * std::clamp(dot(lp, u), -c.getHalfHeight(), c.getHalfHeight());
            return length(lp - onAxis) - c.getRadius();
        }
        default:
            return NAN;
    }
}

Form formOf(const btCollisionShape& s) {
    Form f;
    if (!unscaled(s)) return f;
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            f.kind = Form::Box;
            f.size = toVec(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            f.kind = Form::Sphere;
            f.size.x = static_cast<const btSphereShape&>(s).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(s);
            f.kind = Form::Capsule;
            f.upAxis = c.getUpAxis();
            f.size = Vec3(c.getRadius(), c.getHalfHeight(), 0);
            break;
        }
        default:
            break;
    }
    return f;
}

Result ray(const btCollisionObject& o, Vec3 origin, Vec3 dir, float maxDistance, Hit& out) {
    return ray(o.getWorldTransform(), formOf(*o.getCollisionShape()), origin, dir, maxDistance, out);
}

Result ray(const btTransform& T, const Form& f, Vec3 origin, Vec3 dir, float maxDistance, Hit& out) {
    if (f.kind == Form::None) return Result::Unsupported;
    const Vec3 lo = toVec(T.invXform(bt(origin)));
    const Vec3 ld = toVec(T.getBasis().transpose() * bt(dir));
    float t = 0;
    Vec3 n;
    Result r;
    switch (f.kind) {
        case Form::Box:
            r = rayRoundedBox(lo, ld, f.size, 0, maxDistance, t, n);
            break;
        case Form::Sphere:
            r = raySphere(lo, ld, Vec3(0), f.size.x, maxDistance, t, n);
            break;
        default: {
            const Vec3 half = unit(f.upAxis, 1) * f.size.y;
            r = rayCapsule(lo, ld, -half, half, f.size.x, maxDistance, t, n);
            break;
        }
    }
    if (r != Result::Hit) return r;
    out.distance = t;
    out.normal = normalizeSafe(toVec(T.getBasis() * bt(n)));
    out.point = origin + dir * t;
    return Result::Hit;
}

Result sweep(const btCollisionObject& o, Vec3 centre, Vec3 axis, float halfSegment, float radius, Vec3 dir,
             float maxDistance, Hit& out) {
    return sweep(o.getWorldTransform(), formOf(*o.getCollisionShape()), centre, axis, halfSegment, radius, dir,
                 maxDistance, out);
}

Result sweep(const btTransform& T, const Form& f, Vec3 centre, Vec3 axis, float halfSegment, float radius, Vec3 dir,
             float maxDistance, Hit& out) {
    if (f.kind == Form::None) return Result::Unsupported;
    const btMatrix3x3 inv = T.getBasis().transpose();
    const Vec3 lc = toVec(T.invXform(bt(centre)));
    const Vec3 ld = toVec(inv * bt(dir));
    const Vec3 la = toVec(inv * bt(axis));
    float t = 0;
    Vec3 n, p;
    switch (f.kind) {
        case Form::Box: {
            const Vec3 e = f.size;
            Vec3 grown = e;
            int along = -1;
            if (halfSegment > 0) {
                for (int i = 0; i < 3; ++i)
                    if (std::abs(la[i]) > kParallel) along = i;
                if (along < 0) return Result::Unsupported;
                grown[along] += halfSegment;
            }
            const Result r = rayRoundedBox(lc, ld, grown, radius, maxDistance, t, n);
            if (r != Result::Hit) return r;
            // The touching point: nearest point of the grown core, brought back onto the real box.
            p = clampEach(lc + ld * t, -grown, grown);
            if (along >= 0) p[along] = std::clamp(p[along], -e[along], e[along]);
            break;
        }
        case Form::Sphere: {
            const float rs = f.size.x;
            const Result r = rayCapsule(lc, ld, -la * halfSegment, la * halfSegment, radius + rs, maxDistance, t, n);
            if (r != Result::Hit) return r;
            p = n * rs;
            break;
        }
        default: {
            const Vec3 u = unit(f.upAxis, 1);
            if (halfSegment > 0 && std::abs(dot(u, la)) < kParallel) return Result::Unsupported;
            const float h2 = f.size.y;
            const float half = h2 + halfSegment;
            const Result r = rayCapsule(lc, ld, -u * half, u * half, radius + f.size.x, maxDistance, t, n);
            if (r != Result::Hit) return r;
            p = u * std::clamp(dot(lc + ld * t, u), -h2, h2) + n * f.size.x;
            break;
        }
    }
    out.distance = t;
    out.normal = normalizeSafe(toVec(T.getBasis() * bt(n)));
    out.point = toVec(T * bt(p));
    return Result::Hit;
}

}  // namespace sl::exact
