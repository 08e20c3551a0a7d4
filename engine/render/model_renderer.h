// Draws a keyframe model (keyframe_model.h) at its object, playing one of its clips: the
// renderer keeps every frame on the GPU and blends the two frames around the clip's time there,
// so a clip at 30 frames a second still moves smoothly at any frame rate.
//
//   {"type": "ModelRenderer", "model": "models/soldier.md2", "skin": "models/soldier.png",
//    "clip": "stand0", "speed": 1}
//
// `model` and `skin` are files under the art folder (material.h: artDir()); a model that is not
// there draws nothing (one log line), so a build without the packaged art still runs.
#pragma once

#include "engine/core/component.h"
#include "engine/render/keyframe_model.h"
#include "engine/render/texture_source.h"

#include <memory>
#include <string>

namespace sl {

class ModelRenderer : public Component {
    SL_COMPONENT(ModelRenderer)
public:
    std::string model;
    std::string skin;
    Color color = Color::white();  // multiplies the skin
    std::string clip;              // empty: the first frame, held
    float speed = 1;
    bool loop = true;
    bool shown = true;

    static void describe(Describe<ModelRenderer>& d);
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Starts a clip from its first frame; false (and nothing changes) for an unknown name.
    bool Play(const std::string& clipName);
    void Show() { shown = true; }
    void Hide() { shown = false; }

    // The loaded model, or null when it cannot be read.
    const KeyframeModel* data();
    const std::shared_ptr<const KeyframeModel>& sharedData() {
        data();
        return data_;
    }
    bool visible() { return shown && placed && isActiveAndEnabled() && data(); }
    // The two frames drawn now and how far from the first to the second (0..1).
    void pose(int& frameA, int& frameB, float& blend);
    // An attachment point in world space at the current pose; false for an unknown tag.
    bool tagWorld(const std::string& tag, Mat4& out);

    TextureSource skinSource() const;

    // Where the file's model sits in the object's frame: the identity for a figure drawn in
    // file units, a fit to the collider for a prop (PropModel). Not saved or hashed.
    Mat4 placement{1};
    float reach = 40;    // bounding radius in the object's frame, for culling
    float alphaCut = 0;  // texels less opaque than this are not drawn (leaves, fences)
    bool placed = true;  // false until `placement` is known
    Mat4 drawMatrix() const;

private:
    std::shared_ptr<const KeyframeModel> data_;
    std::string loadedPath_;
    bool failed_ = false;
    std::string playing_;
    double time_ = 0;
};

}  // namespace sl
