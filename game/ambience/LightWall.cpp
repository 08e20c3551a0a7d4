/*
 * Adds up frame time and, on start and each update, turns it into a cosine brightness that blends
 * the mesh colour from dim to bright.
 */
#include "game/ambience/LightWall.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

#include <cmath>

namespace sl {

void LightWall::describe(Describe<LightWall>& d) {
    d.SL_FIELD(dim).SL_FIELD(bright).SL_FIELD(cyclesPerSecond).SL_FIELD(phase).SL_FIELD(sharpness);
}

float LightWall::brightnessAt(double seconds, float cyclesPerSecond, float phase, float sharpness) {
    // Subtracting the phase delays the peak: at 0.5 cycles a second and phase 0.25 the panel is
    // brightest at 0.5 s, then 2.5 s.
    const double cycle = seconds * cyclesPerSecond - phase;
    const double wave = 0.5 + 0.5 * std::cos(2.0 * 3.14159265358979 * cycle);
    // The floor keeps the exponent positive; with 0 the darkest moment would come out fully
    // bright.
    return static_cast<float>(std::pow(wave, std::max(sharpness, 0.01f)));
}

void LightWall::start() {
    mesh_ = object().getComponent<MeshRenderer>();
    apply();
}

void LightWall::update() {
    clock_ += engine().time().frameDelta;
    apply();
}

void LightWall::apply() {
    if (!mesh_) return;
    const float k = brightnessAt(clock_, cyclesPerSecond, phase, sharpness);
    mesh_->color = {dim.r + (bright.r - dim.r) * k, dim.g + (bright.g - dim.g) * k, dim.b + (bright.b - dim.b) * k,
                    dim.a + (bright.a - dim.a) * k};
}

}  // namespace sl
