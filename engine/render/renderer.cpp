// The renderer's shared part (registry, shared textures, the frame hook), the null backend and
// the choice between backends.
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"

#include <stb_image.h>

#include <algorithm>

namespace sl {

namespace {

template <class T>
void addUnique(std::vector<T*>& v, T* p) {
    if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

template <class T>
void removeKeepOrder(std::vector<T*>& v, T* p) {
    // Order matters: cameras of equal depth draw in the order they were enabled.
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

}  // namespace

QualitySettings qualitySettings(Quality q) {
    switch (q) {
        case Quality::Low:
            return {0, 0, 0.75f};
        case Quality::Medium:
            return {1024, 2, 1.0f};
        case Quality::High:
            break;
    }
    return {2048, 4, 1.0f};
}

bool parseQuality(const std::string& name, Quality& out) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High})
        if (name == qualityName(q)) {
            out = q;
            return true;
        }
    return false;
}

const char* qualityName(Quality q) {
    switch (q) {
        case Quality::Low:
            return "low";
        case Quality::Medium:
            return "medium";
        case Quality::High:
            break;
    }
    return "high";
}

// Room for a level's drawables and a fight's tracers and flashes: waking a pooled copy never
// grows a list.
Renderer::Renderer() {
    meshes_.reserve(8192);
    models_.reserve(256);
    lineRenderers_.reserve(256);
    lights_.reserve(64);
    cameras_.reserve(16);
}

Renderer::~Renderer() = default;

Renderer* Renderer::of(const Engine& engine) { return engine.service<Renderer>(); }

Renderer* renderer() {
    Engine* e = Engine::currentOrNull();
    return e ? Renderer::of(*e) : nullptr;
}

void Renderer::drawLine(Vec3 a, Vec3 b, Color color, float width) { lines_.push_back({a, b, color, width}); }

void Renderer::lateFrame(Engine& engine) {
    stats_ = {};
    drawFrame(engine);
    ui_.clear();
    lines_.clear();
}

void Renderer::sceneUnloading(Engine&, Scene&) { lighting_ = SceneLighting{}; }

// Each mesh keeps its place in the list, so enabling and disabling one (a pooled body woken or
// put to rest) costs the same in a level of thousands of meshes as in an empty one. Draw order
// of meshes does not matter: a removal swaps the last into the gap.
void Renderer::add(MeshRenderer* m) {
    if (!m || holds(m)) return;
    m->drawSlot = static_cast<uint32_t>(meshes_.size());
    meshes_.push_back(m);
}
void Renderer::remove(MeshRenderer* m) {
    if (!m || !holds(m)) return;
    const uint32_t slot = m->drawSlot;
    meshes_[slot] = meshes_.back();
    meshes_[slot]->drawSlot = slot;
    meshes_.pop_back();
    m->drawSlot = ~0u;
}
// A slot names a place in this renderer's list only while that place holds the mesh: one made
// for another renderer (replaced since) does not count.
bool Renderer::holds(const MeshRenderer* m) const { return m->drawSlot < meshes_.size() && meshes_[m->drawSlot] == m; }
void Renderer::add(Camera* c) { addUnique(cameras_, c); }
void Renderer::remove(Camera* c) { removeKeepOrder(cameras_, c); }
void Renderer::add(Light* l) { addUnique(lights_, l); }
void Renderer::remove(Light* l) { removeKeepOrder(lights_, l); }
void Renderer::add(LineRenderer* l) { addUnique(lineRenderers_, l); }
void Renderer::remove(LineRenderer* l) { removeKeepOrder(lineRenderers_, l); }
void Renderer::add(ModelRenderer* m) { addUnique(models_, m); }
void Renderer::remove(ModelRenderer* m) { removeKeepOrder(models_, m); }

void Renderer::activeCamerasSorted(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Insertion sort: stable like std::stable_sort, which takes a heap buffer on every call.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

TextureId Renderer::loadTexture(const std::string& path) {
    std::string key = "file:" + path;
    if (auto it = shared_.find(key); it != shared_.end()) return it->second;
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    TextureId id = 0;
    if (!pixels) {
        log::errorf("texture '{}' could not be read: {}", path,
                    stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    } else {
        id = createTexture(w, h, pixels, true);
        stbi_image_free(pixels);
    }
    shared_[key] = id;  // a failed file is not retried every frame
    return id;
}

TextureId Renderer::textureFor(const TextureSource& source) {
    switch (source.kind) {
        case TextureSource::Kind::None:
            return 0;
        case TextureSource::Kind::File:
            return loadTexture(source.path);
        default:
            break;
    }
    std::string key = source.key();
    if (auto it = shared_.find(key); it != shared_.end()) return it->second;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    TextureId id = 0;
    if (generatePixels(source, rgba, w, h))
        id = createTexture(w, h, rgba.data(),
                           source.kind == TextureSource::Kind::Noise || source.kind == TextureSource::Kind::Disc ||
                               source.kind == TextureSource::Kind::Ring || source.kind == TextureSource::Kind::Hole ||
                               source.kind == TextureSource::Kind::Glow);
    shared_[key] = id;
    return id;
}

void Renderer::forgetShared(TextureId id) {
    if (id == 0) return;
    std::erase_if(shared_, [id](const auto& kv) { return kv.second == id; });
}

// ---------------------------------------------------------------- null backend

NullRenderer::NullRenderer(int width, int height) : size_(static_cast<float>(width), static_cast<float>(height)) {}

TextureId NullRenderer::createTexture(int width, int height, const uint8_t*, bool) {
    if (width <= 0 || height <= 0) {
        log::errorf("texture of size {}x{} refused", width, height);
        return 0;
    }
    textures_.push_back({width, height, true});
    return static_cast<TextureId>(textures_.size());
}

bool NullRenderer::updateTexture(TextureId id, int width, int height, const uint8_t*) {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].live || width <= 0 || height <= 0) return false;
    textures_[id - 1].w = width;
    textures_[id - 1].h = height;
    return true;
}

void NullRenderer::destroyTexture(TextureId id) {
    if (id == 0 || id > textures_.size()) return;
    textures_[id - 1] = {};
    forgetShared(id);
}

Vec2 NullRenderer::textureSize(TextureId id) const {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].live) return {0, 0};
    return {static_cast<float>(textures_[id - 1].w), static_cast<float>(textures_[id - 1].h)};
}

size_t NullRenderer::textureCount() const {
    return static_cast<size_t>(std::count_if(textures_.begin(), textures_.end(), [](const Tex& t) { return t.live; }));
}

bool NullRenderer::saveScreenshot(const std::string& path) {
    log::errorf("headless run: no frame to write to '{}'", path);
    return false;
}

bool NullRenderer::readPixels(std::vector<uint8_t>&, int& width, int& height) {
    width = height = 0;
    return false;
}

void NullRenderer::drawFrame(Engine&) {
    // Counts what would be drawn so headless runs can still be checked.
    stats_.cameras = static_cast<int>(
        std::count_if(cameras().begin(), cameras().end(), [](Camera* c) { return c->isActiveAndEnabled(); }));
    stats_.quads2d = static_cast<int>(ui_.items().size());
    stats_.lines = static_cast<int>(lines_.size());
}

// ---------------------------------------------------------------- installation

Renderer& installRenderer(Engine& engine, bool headless, int width, int height) {
    uninstallRenderer(engine);
    std::shared_ptr<Renderer> r;
    if (!headless) {
        std::string error;
        r = createGlRenderer(width, height, error);
        if (!r) log::errorf("no window or GL context ({}); running with the null renderer", error);
    }
    if (!r) r = std::make_shared<NullRenderer>(width, height);
    engine.setService<Renderer>(r);
    engine.addSystem(r.get());
    // Components enabled before the renderer existed still get drawn.
    for (auto* m : engine.findAllOfType<MeshRenderer>())
        if (m->isActiveAndEnabled()) r->add(m);
    for (auto* c : engine.findAllOfType<Camera>())
        if (c->isActiveAndEnabled()) r->add(c);
    for (auto* l : engine.findAllOfType<Light>())
        if (l->isActiveAndEnabled()) r->add(l);
    for (auto* l : engine.findAllOfType<LineRenderer>())
        if (l->isActiveAndEnabled()) r->add(l);
    for (auto* m : engine.findAllOfType<ModelRenderer>())
        if (m->isActiveAndEnabled()) r->add(m);
    return *r;
}

void uninstallRenderer(Engine& engine) {
    if (Renderer* r = Renderer::of(engine)) {
        engine.removeSystem(r);
        engine.removeService<Renderer>();
    }
}

}  // namespace sl
