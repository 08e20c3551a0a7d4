#include "engine/render/prop_model.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <mutex>
#include <set>

namespace sl {

void PropModel::describe(Describe<PropModel>& d) {
    d.base<ModelRenderer>();
    d.SL_FIELD(fit)
        .SL_FIELD(offset)
        .SL_FIELD(turn)
        .SL_FIELD(keepShape)
        .SL_FIELD(cutout)
        .SL_FIELD(covers)
        .SL_FIELD(coverChildren)
        .lookOnly();
}

Aabb PropModel::firstFrameBounds(const KeyframeModel& m) {
    Aabb b;
    if (m.frames.empty() || m.frames[0].positions.empty()) return b;
    b.min = b.max = m.frames[0].positions[0];
    for (const Vec3& p : m.frames[0].positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

Mat4 PropModel::placementFor(const Aabb& bounds, Vec3 box, Vec3 at, Vec3 turnDeg, bool keepShape) {
    const Mat4 turnM = glm::mat4_cast(fromEuler(turnDeg));
    // The turned model's own box: its eight corners turned, then bounded again.
    Aabb t{Vec3(1e30f), Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 c{(i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                     (i & 4) ? bounds.max.z : bounds.min.z};
        const Vec3 r = Vec3(turnM * Vec4(c, 1));
        t.min = glm::min(t.min, r);
        t.max = glm::max(t.max, r);
    }
    const Vec3 size = t.max - t.min;
    if (box.x <= 0 || box.y <= 0 || box.z <= 0) return glm::translate(Mat4(1), at) * turnM;
    // A flat model (a sign, a leaf) has no depth to stretch: that axis keeps the file's scale.
    auto ratio = [](float want, float have) { return have > 1e-4f ? want / have : 1.0f; };
    Vec3 s{ratio(box.x, size.x), ratio(box.y, size.y), ratio(box.z, size.z)};
    Vec3 centre = t.center();
    Vec3 target = at;
    if (keepShape) {
        s = Vec3(std::min({s.x, s.y, s.z}));
        // Stands on the box's floor rather than floating in its middle.
        centre.y = t.min.y;
        target.y = at.y - box.y * 0.5f;
    }
    return glm::translate(Mat4(1), target) * glm::scale(Mat4(1), s) * glm::translate(Mat4(1), -centre) * turnM;
}

// At start rather than on enable: the objects in `covers` are all loaded by then.
void PropModel::start() {
    // A build without the packaged art keeps the primitive look by design: said once per file.
    if (artFile(model).empty()) {
        static std::mutex m;
        static std::set<std::string> told;
        std::scoped_lock lock(m);
        if (told.insert(model).second)
            log::infof("PropModel: '{}' is not in the art folder; props keep their primitive look", model);
        return;
    }
    const KeyframeModel* data = this->data();
    if (!data) return;
    placement = placementFor(firstFrameBounds(*data), fit, offset, turn, keepShape);
    reach = glm::length(offset) + (fit.x > 0 ? glm::length(fit) * 0.5f : 40.0f);
    alphaCut = cutout;
    placed = true;
    auto cover = [](MeshRenderer& r) { r.coveredByModel = true; };
    if (coverChildren)
        object().forEachInSubtree<MeshRenderer>(cover);
    else if (auto* own = object().getComponent<MeshRenderer>())
        cover(*own);
    for (const ObjectRef& o : covers)
        if (Object* other = o.get()) other->forEachInSubtree<MeshRenderer>(cover);
}

}  // namespace sl
