// Vector, rotation and colour types the whole engine and game speak, with the helpers that
// gameplay code leans on. World axes: +X right, +Y up, +Z forward; angles in degrees.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace sl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

namespace axis {
constexpr Vec3 right{1, 0, 0};
constexpr Vec3 up{0, 1, 0};
constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

// Rotation of `degrees` about `axisDir` (need not be normalised).
inline Quat angleAxis(float degrees, Vec3 axisDir) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axisDir));
}

// Euler angles in degrees, applied roll (z) first, then pitch (x), then yaw (y).
inline Quat fromEuler(Vec3 deg) {
    return angleAxis(deg.y, axis::up) * angleAxis(deg.x, axis::right) * angleAxis(deg.z, axis::forward);
}
inline Quat fromEuler(float x, float y, float z) { return fromEuler(Vec3{x, y, z}); }

// Inverse of fromEuler, each angle in [0, 360).
Vec3 toEuler(const Quat& q);

inline float clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
// Per component: glm's own abs, min, max and clamp each compile to a compare and a jump per
// component, and the signs and sides a ray or a sweep meets in a level are a coin toss. These
// mostly compile to one instruction each; where a select must never become a branch, lessOf
// and greaterOf below are the ones to use.
inline Vec3 absEach(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline Vec3 minEach(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vec3 maxEach(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
inline Vec3 clampEach(Vec3 v, Vec3 lo, Vec3 hi) { return minEach(maxEach(v, lo), hi); }
// `a < b ? a : b` and `a > b ? a : b` (the second operand when either is NaN), as one
// instruction where there is one: the compiler turns some of these selects back into branches,
// and in a ray's or a sweep's slab tests the outcome is a coin toss.
inline float lessOf(float a, float b) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return a < b ? a : b;
#endif
}
inline float greaterOf(float a, float b) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return a > b ? a : b;
#endif
}
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

// Shortest signed difference between two angles, in (-180, 180].
float deltaAngle(float from, float to);
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Critically damped spring toward target; velocity is carried between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = INFINITY);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt, float maxSpeed = INFINITY);
// Rotation that turns +Z toward `forward` with +Y as close to `upDir` as possible.
Quat lookRotation(Vec3 forward, Vec3 upDir = axis::up);
Quat slerp(const Quat& a, const Quat& b, float t);
// Rotation toward `to` by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angleBetween(const Quat& a, const Quat& b);
float angleBetween(Vec3 a, Vec3 b);
inline float length(Vec3 v) { return glm::length(v); }
inline float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline Vec3 normalizeSafe(Vec3 v) {
    float l = glm::length(v);
    return l > 1e-6f ? v / l : Vec3(0);
}
inline float dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
inline Vec3 cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
inline Vec3 projectOnPlane(Vec3 v, Vec3 n) {
    Vec3 nn = normalizeSafe(n);
    return v - nn * glm::dot(v, nn);
}

}  // namespace sl
