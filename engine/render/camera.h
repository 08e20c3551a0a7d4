// A view into the world: field of view, clip planes, depth order, layer mask and what it clears
// first, so a weapon camera with a higher depth and depth-only clearing draws over the world
// camera. Looks along its object's +Z with +Y up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sl {

enum class CameraClear : uint8_t { Color, Depth, Nothing };

class Camera : public Component {
    SL_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000;
    float depth = 0;            // lower draws first
    int cullingMask = -1;       // bit per layer; objects on cleared bits are not drawn
    CameraClear clearMode = CameraClear::Color;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the screen, origin top left

    static void describe(Describe<Camera>& d);
    void onEnable() override;
    void onDisable() override;

    bool drawsLayer(int layer) const { return (static_cast<unsigned>(cullingMask) >> (layer & 31)) & 1u; }
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // The camera's view of `screen` pixels: its viewport's aspect ratio.
    float aspectFor(Vec2 screen) const;
    // Screen pixel (origin top left) of a world point; z is the distance in front of the camera
    // (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screen) const;
    // The ray from the camera through a screen pixel: origin on the near plane, unit direction.
    void screenPointToRay(Vec2 pixel, Vec2 screen, Vec3& origin, Vec3& direction) const;
};

}  // namespace sl
