/*
 * Turns a model path, a clip name and a running clock into the pair of frames to draw and the
 * blend between them. Components add themselves to the engine's Renderer on enable and remove
 * themselves on disable. The model loads on first use through data(), which Play, pose and
 * tagWorld all call, so no separate load step has to come first. update only moves the clock; pose
 * turns it into frames, and tagWorld reuses that pose so attachments follow the blend.
 */
#include "engine/render/model_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <unordered_map>

namespace sl {

namespace {

// Models are large (every vertex in every frame): each file is read once and shared.
std::shared_ptr<const KeyframeModel> sharedModel(const std::string& path, std::string& error) {
    static std::unordered_map<std::string, std::weak_ptr<const KeyframeModel>> cache;
    // The cache holds weak pointers, so a model is freed with its last user and read again on the
    // next request.
    if (auto it = cache.find(path); it != cache.end())
        if (auto alive = it->second.lock()) return alive;
    auto m = std::make_shared<KeyframeModel>();
    if (!loadKeyframeModel(path, *m, error)) return nullptr;
    cache[path] = m;
    return m;
}

}  // namespace

void ModelRenderer::describe(Describe<ModelRenderer>& d) {
    d.SL_FIELD(model)
        .SL_FIELD(skin)
        .SL_FIELD(color)
        .SL_FIELD(clip)
        .SL_FIELD(speed)
        .SL_FIELD(loop)
        .SL_FIELD(shown)
        .op("Show", &ModelRenderer::Show)
        .op("Hide", &ModelRenderer::Hide);
}

void ModelRenderer::onEnable() {
    if (Renderer* r = Renderer::of(engine())) r->add(this);
}
void ModelRenderer::onDisable() {
    if (Renderer* r = Renderer::of(engine())) r->remove(this);
}

const KeyframeModel* ModelRenderer::data() {
    if (loadedPath_ != model) {
        loadedPath_ = model;
        data_.reset();
        failed_ = false;
    }
    // failed_ stops a missing or unreadable file from being tried and logged on every call; only a
    // changed path clears it.
    if (!data_ && !failed_ && !model.empty()) {
        const std::string path = artFile(model);
        std::string error = "'" + model + "' is not in the art folder '" + artDir() + "'";
        if (!path.empty()) data_ = sharedModel(path, error);
        if (!data_) {
            failed_ = true;
            log::warnf("ModelRenderer on '{}': {}; it draws nothing", object().path(), error);
        }
    }
    return data_.get();
}

TextureSource ModelRenderer::skinSource() const {
    const std::string path = skin.empty() ? std::string() : artFile(skin);
    return path.empty() ? TextureSource{} : TextureSource::file(path);
}

bool ModelRenderer::Play(const std::string& name) {
    const KeyframeModel* m = data();
    if (!m || !m->clip(name)) return false;
    clip = name;
    playing_ = name;
    time_ = 0;
    return true;
}

void ModelRenderer::update() {
    // Catches a clip assigned directly rather than through Play, so the new clip doesn't start at
    // the old one's time.
    if (playing_ != clip) {
        playing_ = clip;
        time_ = 0;
    }
    time_ += engine().time().deltaTime() * speed;
}

void ModelRenderer::pose(int& a, int& b, float& blend) {
    a = b = 0;
    blend = 0;
    const KeyframeModel* m = data();
    if (!m) return;
    const KeyframeModel::Clip* c = clip.empty() ? nullptr : m->clip(clip);
    if (!c) return;
    const int n = c->frames();
    // For a clip with first 8, 4 frames and 10 fps, time 0.35 gives f = 3.5: looping blends frames
    // 11 and 8 by 0.5, otherwise f stops at 3 and frame 11 is held. Negative time holds the first
    // frame.
    double f = std::max(0.0, time_) * c->fps;
    if (loop)
        f = std::fmod(f, static_cast<double>(n));
    else
        f = std::min(f, static_cast<double>(n - 1));
    const int i = static_cast<int>(f);
    a = c->first + i;
    b = c->first + (loop ? (i + 1) % n : std::min(i + 1, n - 1));
    blend = static_cast<float>(f - i);
}

Mat4 ModelRenderer::drawMatrix() const { return object().worldMatrix() * placement; }

bool ModelRenderer::tagWorld(const std::string& name, Mat4& out) {
    const KeyframeModel* m = data();
    const KeyframeModel::Tag* t = m ? m->tag(name) : nullptr;
    if (!t) return false;
    int a, b;
    float blend;
    pose(a, b, blend);
    const Mat4& ma = t->frames[static_cast<size_t>(a)];
    const Mat4& mb = t->frames[static_cast<size_t>(b)];
    Mat4 local = ma;
    // Blends the matrices column by column, so a turn between the frames is approximated linearly.
    for (int c = 0; c < 4; ++c) local[c] = ma[c] + (mb[c] - ma[c]) * blend;
    out = drawMatrix() * local;
    return true;
}

}  // namespace sl
