// Private to engine/physics: closed-form rays and capsule sweeps against boxes, spheres and
// capsules, the shapes most of a level is made of. Bullet's own tests for these are iterative
// (a convex cast per candidate); these answer in a few dozen operations. Whatever they cannot
// answer exactly (other shapes, scaled shapes, a tilted pair, a start already inside) they hand
// back as Unsupported and the caller asks Bullet, so results never depend on which path ran.
#pragma once

#include "engine/core/math.h"

class btCollisionObject;
class btCollisionShape;
class btTransform;

namespace sl::exact {

struct Hit {
    float distance = 0;    // along the (unit) direction
    Vec3 normal{0, 1, 0};  // away from the shape, towards the ray or capsule
    Vec3 point{0};         // on the shape's surface
};

enum class Result { Miss, Hit, Unsupported };

// A shape the closed forms answer, its sizes read once from Bullet's (so a query that keeps it
// need not read the shape again). `None` for every other shape, and for any scaled one.
struct Form {
    enum Kind : int { None, Box, Sphere, Capsule };
    Kind kind = None;
    int upAxis = 1;  // a capsule's axis
    Vec3 size{0};    // box: half extents with margin; sphere: radius in x; capsule: radius, half height
};
Form formOf(const btCollisionShape& s);

// The same tests for a shape at `pose` already read into a form (`None` is Unsupported).
Result ray(const btTransform& pose, const Form& form, Vec3 origin, Vec3 dir, float maxDistance, Hit& out);
Result sweep(const btTransform& pose, const Form& form, Vec3 centre, Vec3 axis, float halfSegment, float radius,
             Vec3 dir, float maxDistance, Hit& out);

// A ray from `origin` along unit `dir`, up to `maxDistance`.
Result ray(const btCollisionObject& o, Vec3 origin, Vec3 dir, float maxDistance, Hit& out);

// A capsule (segment centre `centre`, unit `axis`, half segment `halfSegment`, `radius`) swept
// along unit `dir` up to `maxDistance`; a sphere when `halfSegment` is 0.
Result sweep(const btCollisionObject& o, Vec3 centre, Vec3 axis, float halfSegment, float radius, Vec3 dir,
             float maxDistance, Hit& out);

// Signed distance from `p` to the surface of a box, sphere or capsule (negative inside); NaN for
// any other shape. Tests use it to check that a reported hit really lies on the shape.
float surfaceDistance(const btCollisionObject& o, Vec3 p);

// The building blocks, in the shape's own frame (tested on their own).
// Ray against a box of half extents `e` rounded by `r`; Unsupported when `o` starts inside.
Result rayRoundedBox(Vec3 o, Vec3 d, Vec3 e, float r, float maxT, float& t, Vec3& normal);
// Ray against a capsule around segment a-b of radius r; Unsupported when `o` starts inside.
Result rayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float maxT, float& t, Vec3& normal);

}  // namespace sl::exact
