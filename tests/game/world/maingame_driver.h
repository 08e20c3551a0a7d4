// What a finger does in the whole-game sessions of the shipped "MainGame": turn the view toward
// a point (as the look pad ends up doing) and tap the use button.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/SmoothMouseLook.h"

#include <cmath>

namespace sl::test {

inline void runFor(Engine& engine, double seconds, double dt = 1.0 / 60.0) {
    for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) engine.frame(dt);
}

// Sets the view of `look` (on the camera rig above `cam`) toward `p`; the smoothing follows.
inline void pointView(SmoothMouseLook& look, const Object& cam, Vec3 p) {
    const Vec3 d = p - cam.position();
    look.originalRotation = identityQuat();
    look.rotationX = std::atan2(d.x, d.z) * kRad2Deg;
    look.rotationY = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg;
}

// Turns the view toward `p` and lets the smoothing settle.
inline void aimAt(Engine& engine, SmoothMouseLook& look, const Object& cam, Vec3 p) {
    pointView(look, cam, p);
    runFor(engine, 0.6);
}

// A tap of the use button.
inline void tapUse(Engine& engine, FPSPlayerController& pad) {
    pad.OnPointerDownActionButton();
    runFor(engine, 0.15);
    pad.OnPointerUpActionButton();
    runFor(engine, 0.2);
}

}  // namespace sl::test
