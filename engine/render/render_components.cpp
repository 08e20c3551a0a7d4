// The render components' descriptions, their registration with the renderer, camera maths and
// the codecs of the render enums.
#include "engine/content/json_util.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/camera_tour.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "engine/render/prop_model.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <initializer_list>
#include <utility>

namespace sl {

// ---------------------------------------------------------------- enum codecs

namespace {

// The table and the codec are statics of each instantiation, so the first call for an enum type E
// fills them and later calls ignore their arguments. Being static, the table needs no capture in
// the lambda. The void pointer must lead to an E.
template <class E>
const FieldCodec& enumCodec(const char* typeName, std::initializer_list<std::pair<const char*, E>> names) {
    // One codec per enum type; the names outlive it as string literals.
    static const std::vector<std::pair<const char*, E>> table(names);
    static const FieldCodec c{typeName, [](const nlohmann::json& j, void* m, LoadContext&, std::string& e) {
                                  // The match is exact and case-sensitive. A value that isn't a
                                  // string or isn't in the table falls through to the message and
                                  // leaves the member as it was.
                                  if (j.is_string()) {
                                      for (auto& [n, v] : table)
                                          if (j.get<std::string>() == n) {
                                              *static_cast<E*>(m) = v;
                                              return true;
                                          }
                                  }
                                  std::string allowed;
                                  for (auto& [n, v] : table)
                                      allowed += (allowed.empty() ? "\"" : ", \"") + std::string(n) + "\"";
                                  // For a light type of "spot" this reads: expected one of
                                  // "directional", "point", got "spot". A value that isn't a
                                  // string is reported by its JSON type instead.
                                  e = fmt::format(
                                      "expected one of {}, got {}", allowed,
                                      j.is_string() ? "\"" + j.get<std::string>() + "\"" : content::typeName(j));
                                  return false;
                              }};
    return c;
}

}  // namespace

template <>
const FieldCodec& CodecFor<FogMode>::get() {
    // Scene content spells these names, so renaming one makes files that still use the old name
    // fail in this codec.
    return enumCodec<FogMode>("fog mode", {{"linear", FogMode::Linear},
                                           {"exponential", FogMode::Exponential},
                                           {"exponentialSquared", FogMode::ExponentialSquared}});
}

template <>
const FieldCodec& CodecFor<LightType>::get() {
    return enumCodec<LightType>("light type", {{"directional", LightType::Directional}, {"point", LightType::Point}});
}

template <>
const FieldCodec& CodecFor<CameraClear>::get() {
    return enumCodec<CameraClear>(
        "camera clear",
        {{"color", CameraClear::Color}, {"depth", CameraClear::Depth}, {"nothing", CameraClear::Nothing}});
}

// ---------------------------------------------------------------- Camera

void Camera::describe(Describe<Camera>& d) {
    d.SL_FIELD(fieldOfView)
        .SL_FIELD(nearClip)
        .SL_FIELD(farClip)
        .SL_FIELD(depth)
        .SL_FIELD(cullingMask)
        .SL_FIELD(clearMode)
        .SL_FIELD(clearColor)
        .SL_FIELD(viewport);
}

void Camera::onEnable() {
    // Without a renderer this does nothing; installRenderer later adds the cameras that are
    // already enabled. Adding one twice is harmless, since the registry skips duplicates.
    if (Renderer* r = Renderer::of(engine())) r->add(this);
}
void Camera::onDisable() {
    // The registry holds plain pointers, so a camera must leave it before it goes away.
    if (Renderer* r = Renderer::of(engine())) r->remove(this);
}

Mat4 Camera::viewMatrix() const {
    const Object& o = object();
    // Rotation applies first, then the move. The object's scale is left out, so scaling a camera
    // does not stretch its view.
    Mat4 pose = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
    return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // The tangent of half the angle must be neither zero nor infinite, which 0 and 180 degrees
    // would make it.
    float fov = clamp(fieldOfView, 0.01f, 179.0f) * kDeg2Rad;
    float n = std::max(nearClip, 1e-4f);
    // Far stays at least 0.1% beyond near, because the projection divides by their difference:
    // near 0.5 with far 0.2 gives far 0.5005.
    float f = std::max(farClip, n * 1.001f);
    // +Z is forward in the world, so the projection is the left-handed one; clip depth -1..1.
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), n, f);
}

float Camera::aspectFor(Vec2 screen) const {
    // The viewport is x, y, width and height as fractions of the screen. Half the width and the
    // full height of 1280x720 give 640 / 720, about 0.89.
    float w = viewport.z * screen.x, h = viewport.w * screen.y;
    return h > 0 ? w / h : 1.0f;
}

// Returns pixels with the origin top left, and in z the distance along the camera's forward axis.
// Points behind the camera still get an x and y, so callers must check that z is positive.
Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screen) const {
    Vec4 view = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix(aspectFor(screen)) * view;
    // Keeps the divide finite for a point level with the camera, where w is zero.
    float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    Vec2 ndc{clip.x / w, clip.y / w};
    float vx = viewport.x * screen.x, vy = viewport.y * screen.y;
    float vw = viewport.z * screen.x, vh = viewport.w * screen.y;
    // Normalised y points up and pixel y down, hence the minus: y = 1 lands on the viewport's top
    // edge and y = -1 on its bottom.
    return {vx + (ndc.x * 0.5f + 0.5f) * vw, vy + (0.5f - ndc.y * 0.5f) * vh, view.z};
}

void Camera::screenPointToRay(Vec2 pixel, Vec2 screen, Vec3& origin, Vec3& direction) const {
    float vx = viewport.x * screen.x, vy = viewport.y * screen.y;
    // At least one pixel each way, so an empty viewport does not divide by zero.
    float vw = std::max(viewport.z * screen.x, 1.0f), vh = std::max(viewport.w * screen.y, 1.0f);
    // Reverses the mapping in worldToScreenPoint: pixel (320, 180) of a full 1280x720 viewport
    // becomes (-0.5, 0.5).
    Vec2 ndc{(pixel.x - vx) / vw * 2 - 1, 1 - (pixel.y - vy) / vh * 2};
    Mat4 inv = glm::inverse(projectionMatrix(aspectFor(screen)) * viewMatrix());
    // Depths -1 and 1 are the near and far planes of projectionMatrix; changing its depth range
    // means changing these too.
    Vec4 nearP = inv * Vec4(ndc, -1, 1), farP = inv * Vec4(ndc, 1, 1);
    // The ray starts on the near plane, not at the camera's position.
    origin = Vec3(nearP) / nearP.w;
    direction = normalizeSafe(Vec3(farP) / farP.w - origin);
}

// ---------------------------------------------------------------- Light

void Light::describe(Describe<Light>& d) { d.SL_FIELD(lightType).SL_FIELD(color).SL_FIELD(intensity).SL_FIELD(range); }
void Light::onEnable() {
    if (Renderer* r = Renderer::of(engine())) r->add(this);
}
void Light::onDisable() {
    if (Renderer* r = Renderer::of(engine())) r->remove(this);
}

// ---------------------------------------------------------------- MeshRenderer

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
    // drawSlot is not described: it is the renderer's own record of the mesh's place in its list.
    d.SL_FIELD(mesh)
        .SL_FIELD(color)
        .SL_FIELD(texture)
        .SL_FIELD(tiling)
        .SL_FIELD(material)
        .SL_FIELD(lit)
        .SL_FIELD(transparent)
        .SL_FIELD(billboard)
        .SL_FIELD(shown)
        .op("Show", &MeshRenderer::Show)
        .op("Hide", &MeshRenderer::Hide);
}
void MeshRenderer::onEnable() {
    if (Renderer* r = Renderer::of(engine())) r->add(this);
}
void MeshRenderer::onDisable() {
    if (Renderer* r = Renderer::of(engine())) r->remove(this);
}

Aabb MeshRenderer::worldBounds() const {
    const Aabb local = mesh.bounds();
    if (!billboard) return transformBounds(local, object().worldMatrix());
    Vec3 s = object().lossyScale();
    // A billboard's orientation is not the object's own, so the box must hold every rotation:
    // extents (3, 4, 0) at scale 1 give a radius of 5, and the box reaches 5 from the position on
    // each axis.
    float r = glm::length(local.extents() * glm::abs(s));
    Vec3 c = object().position();
    return {c - Vec3(r), c + Vec3(r)};
}

// ---------------------------------------------------------------- LineRenderer

void LineRenderer::describe(Describe<LineRenderer>& d) {
    d.SL_FIELD(points).SL_FIELD(color).SL_FIELD(width).SL_FIELD(useWorldSpace);
}
void LineRenderer::onEnable() {
    if (Renderer* r = Renderer::of(engine())) r->add(this);
}
void LineRenderer::onDisable() {
    if (Renderer* r = Renderer::of(engine())) r->remove(this);
}

// ---------------------------------------------------------------- RenderSettings

void RenderSettings::describe(Describe<RenderSettings>& d) {
    d.SL_FIELD(ambient)
        .SL_FIELD(fog)
        .SL_FIELD(fogMode)
        .SL_FIELD(fogColor)
        .SL_FIELD(fogDensity)
        .SL_FIELD(fogStart)
        .SL_FIELD(fogEnd)
        .SL_FIELD(sky)
        .SL_FIELD(skyZenith)
        .SL_FIELD(skyHorizon)
        .SL_FIELD(groundColor)
        .SL_FIELD(sunSize)
        .op("Apply", &RenderSettings::Apply);
}

// There is no matching onDisable: the values stay in the renderer until a scene unload resets them
// or something overwrites them.
void RenderSettings::onEnable() { Apply(); }

// Overwrites the whole lighting state, including run-time changes by game code; with several of
// these components the last to apply wins. A new setting needs its field, its entry in describe
// and its copy here.
void RenderSettings::Apply() {
    Renderer* r = Renderer::of(engine());
    if (!r) return;
    SceneLighting& l = r->lighting();
    l.ambient = ambient;
    l.fog = fog;
    l.fogMode = fogMode;
    l.fogColor = fogColor;
    l.fogDensity = fogDensity;
    l.fogStart = fogStart;
    l.fogEnd = fogEnd;
    l.sky = sky;
    l.skyZenith = skyZenith;
    l.skyHorizon = skyHorizon;
    l.groundColor = groundColor;
    l.sunSize = sunSize;
}

// ---------------------------------------------------------------- registration

void registerRenderComponents() {
    auto& reg = ClassRegistry::get();
    reg.add<MeshRenderer>();
    reg.add<Camera>();
    reg.add<Light>();
    reg.add<LineRenderer>();
    reg.add<RenderSettings>();
    reg.add<CameraTour>();
    reg.add<ModelRenderer>();
    reg.add<PropModel>();
}

}  // namespace sl
