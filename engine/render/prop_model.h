// A still packaged model dressing a prop (a crate, a truck, a tree): the model's first frame is
// turned, scaled and moved to fill a box in the object's frame, normally the object's collider,
// and the object's primitive meshes stop being drawn once the model has loaded. Without the
// packaged art the primitives stay, so a build without it still shows every prop.
//
//   {"type": "PropModel", "model": "models/crate.md2", "skin": "models/crate.png",
//    "fit": [0.9, 0.9, 0.9], "turn": [0, 90, 0]}
//
// Only the look changes: the colliders, the meshes' own state and the world-state hash do not
// depend on whether the model loaded. Every prop of one file shares its GPU buffers.
#pragma once

#include "engine/render/mesh.h"
#include "engine/render/model_renderer.h"

#include <vector>

namespace sl {

class PropModel final : public ModelRenderer {
    SL_COMPONENT(PropModel)
public:
    Vec3 fit{0, 0, 0};              // the box to fill; zero: the file's own units
    Vec3 offset{0, 0, 0};           // the box's centre in the object's frame
    Vec3 turn{0, 0, 0};             // euler degrees from the file's facing to the object's
    bool keepShape = false;         // one scale on every axis: the largest that stays inside the box,
                                    // standing on its floor (trees, tents)
    float cutout = 0;               // alpha below which the skin is not drawn (leaves)
    std::vector<ObjectRef> covers;  // more objects whose primitives the model stands in for
    bool coverChildren = true;      // false: only the object's own primitives and `covers` (a
                                    // rifle whose muzzle flash is a child the gun shows)

    PropModel() { placed = false; }
    static void describe(Describe<PropModel>& d);
    void start() override;

    // The placement that takes a model with `bounds` (file units, engine axes) into the box.
    static Mat4 placementFor(const Aabb& bounds, Vec3 fit, Vec3 offset, Vec3 turn, bool keepShape);
    // The bounds of a model's first frame.
    static Aabb firstFrameBounds(const KeyframeModel& m);
};

}  // namespace sl
