#include "game/ambience/LightBeam.h"

#include "engine/core/object.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>

namespace sl {

void LightBeam::describe(Describe<LightBeam>& d) {
    d.SL_FIELD(length).SL_FIELD(topRadius).SL_FIELD(bottomRadius).SL_FIELD(color);
}

LightBeam::Shape LightBeam::shapeFor(float length, float topRadius, float bottomRadius) {
    Shape s;
    length = std::max(length, 0.01f);
    bottomRadius = std::max(bottomRadius, 0.01f);
    // A beam no wider at its foot than at the lamp would be a cylinder: keep a slight taper.
    topRadius = clamp(topRadius, 0.0f, bottomRadius * 0.98f);
    s.radius = bottomRadius;
    s.height = length * bottomRadius / (bottomRadius - topRadius);
    // The tip stands (height - length) above the lamp; the primitive is centred.
    s.centerY = (s.height - length) - s.height * 0.5f;
    return s;
}

float LightBeam::radiusAt(const Shape& s, float depth) {
    const float tipY = s.centerY + s.height * 0.5f;
    const float fromTip = tipY + depth;  // the lamp is at y 0, the point at -depth
    if (depth < 0 || fromTip > s.height + 1e-4f || s.height <= 0) return 0;
    return s.radius * fromTip / s.height;
}

void LightBeam::start() {
    const Shape s = shapeFor(length, topRadius, bottomRadius);
    Object& o = object();
    MeshRenderer* m = o.getComponent<MeshRenderer>();
    if (!m) m = o.addComponent<MeshRenderer>();
    m->mesh = Mesh::cone(s.radius, s.height);
    m->color = color;
    m->lit = false;
    m->transparent = true;
    o.setLocalPosition(Vec3(0, s.centerY, 0));
    mesh_ = m;
    if (Object* p = o.parent()) lamp_ = p->getComponent<Light>();
    lampIntensity_ = lamp_ ? lamp_->intensity : 0;
}

void LightBeam::update() {
    if (!mesh_ || !lamp_ || lampIntensity_ <= 0) return;
    // A lamp switched off or dimmed takes its beam with it.
    const float k = lamp_->lights() ? clamp01(lamp_->intensity / lampIntensity_) : 0.0f;
    mesh_->color.a = color.a * k;
    mesh_->shown = k > 0.01f;
}

}  // namespace sl
