// The OpenGL ES 3 renderer.
//
// Sections: shaders - GPU resources (textures, meshes, the frame target) - the frame (cameras,
// lights, opaque then blended meshes, lines) - the 2-D list - read-back.
//
// Every frame is drawn into an off-screen target and then copied to the window, so the frame
// just drawn can still be read back (screenshots) after it has been presented.
#include "engine/render/gl_renderer.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/window.h"

#include "engine/render/gl_api.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <unordered_map>

namespace sl {

namespace {

// ---------------------------------------------------------------- shaders

constexpr int kMaxPointLights = 8;

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uTiling;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
void main() {
    vec4 base = texture(uTex, vUv) * uColor;
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPosRange[i].xyz - vWorld;
            float dist = length(d);
            float att = clamp(1.0 - dist / uPointPosRange[i].w, 0.0, 1.0);
            light += uPointColor[i] * att * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
        c *= light;
    }
    if (uFogMode != 0) {
        float dist = length(vWorld - uCamPos);
        float f;
        if (uFogMode == 1) f = (uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4);
        else if (uFogMode == 2) f = exp(-uFogParams.z * dist);
        else { float k = uFogParams.z * dist; f = exp(-k * k); }
        c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(c, base.a);
}
)";

// Lines and the 2-D list: positions through one matrix, a texture times a vertex colour.
const char* kFlatVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

struct FlatVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

GLuint compile(GLenum type, const char* body, bool es, std::string& error) {
    const char* header = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    const char* parts[2] = {header, body};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, bool es, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, es, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, es, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        error = std::string("shader link: ") + buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct MeshProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMat, tiling, tex, color, lit, ambient, sunDir, sunColor, pointCount, pointPosRange,
        pointColor, camPos, fogMode, fogColor, fogParams;
    void locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel");
        viewProj = u("uViewProj");
        normalMat = u("uNormalMat");
        tiling = u("uTiling");
        tex = u("uTex");
        color = u("uColor");
        lit = u("uLit");
        ambient = u("uAmbient");
        sunDir = u("uSunDir");
        sunColor = u("uSunColor");
        pointCount = u("uPointCount");
        pointPosRange = u("uPointPosRange");
        pointColor = u("uPointColor");
        camPos = u("uCamPos");
        fogMode = u("uFogMode");
        fogColor = u("uFogColor");
        fogParams = u("uFogParams");
    }
};

struct FlatProgram {
    GLuint id = 0;
    GLint transform, tex;
    void locate() {
        transform = glGetUniformLocation(id, "uTransform");
        tex = glGetUniformLocation(id, "uTex");
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::shared_ptr<const HeightField> keepAlive;  // the key holds its address
};

struct GpuTexture {
    GLuint name = 0;
    int w = 0, h = 0;
    bool smooth = true;
};

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
Vec4 rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// ---------------------------------------------------------------- the renderer

class GlRenderer final : public Renderer {
public:
    bool init(int width, int height, bool hidden, std::string& error);
    ~GlRenderer() override;

    TextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth = true) override;
    bool updateTexture(TextureId id, int width, int height, const uint8_t* rgba) override;
    void destroyTexture(TextureId id) override;
    Vec2 textureSize(TextureId id) const override;
    Vec2 screenSize() const override { return window_.sizeInPixels(); }
    bool saveScreenshot(const std::string& path) override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    Window* window() override { return &window_; }
    bool isHeadless() const override { return false; }

protected:
    void drawFrame(Engine& engine) override;

private:
    void ensureTarget(int w, int h);
    const GpuMesh* meshFor(MeshRenderer& m);
    GLuint glName(TextureId id) const;
    void drawCamera(Camera& cam, Vec2 screen, bool firstCamera);
    void setLights(const Frustum& frustum, Vec3 camPos);
    void drawMesh(MeshRenderer& m, const Mat4& model);
    void drawLines(const Camera& cam, const Mat4& viewProj, bool withImmediate);
    void drawUi(Vec2 screen);
    void flushFlat(GLuint texture, GLenum mode);
    static void upload(GLuint name, int w, int h, const uint8_t* rgba, bool smooth);

    Window window_;
    MeshProgram mesh_;
    FlatProgram flat_;
    GLuint flatVao_ = 0, flatVbo_ = 0;
    GLuint white_ = 0;
    GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
    int targetW_ = 0, targetH_ = 0;
    bool haveFrame_ = false;
    std::unordered_map<std::string, GpuMesh> meshes_;
    std::vector<GpuMesh*> meshById_;  // MeshRenderer::gpuMesh - 1
    std::vector<GpuTexture> textures_;  // TextureId - 1
    // Reused every frame so steady state does not allocate.
    std::vector<FlatVertex> flatVerts_;
    struct Blended {
        MeshRenderer* m;
        float dist;
    };
    std::vector<Blended> blended_;
    std::vector<Camera*> cams_;
    std::vector<std::pair<float, Light*>> points_;
};

bool GlRenderer::init(int width, int height, bool hidden, std::string& error) {
    if (!window_.open("Strikeline", width, height, hidden)) {
        error = window_.error();
        return false;
    }
    const bool es = window_.isEs();
    mesh_.id = link(kMeshVs, kMeshFs, es, error);
    flat_.id = link(kFlatVs, kFlatFs, es, error);
    if (!mesh_.id || !flat_.id) return false;
    mesh_.locate();
    flat_.locate();

    glGenVertexArrays(1, &flatVao_);
    glGenBuffers(1, &flatVbo_);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, color)));
    glBindVertexArray(0);

    const uint8_t whitePx[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    upload(white_, 1, 1, whitePx, false);

    // Generated triangles have (b - a) x (c - a) outward in a +Z-forward (left-handed) world,
    // which the projection turns clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    Vec2 px = window_.sizeInPixels();
    ensureTarget(static_cast<int>(px.x), static_cast<int>(px.y));
    return true;
}

GlRenderer::~GlRenderer() {
    if (!window_.isOpen()) return;
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& t : textures_)
        if (t.name) glDeleteTextures(1, &t.name);
    glDeleteTextures(1, &white_);
    glDeleteVertexArrays(1, &flatVao_);
    glDeleteBuffers(1, &flatVbo_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    glDeleteProgram(mesh_.id);
    glDeleteProgram(flat_.id);
    window_.close();
}

// ---------------------------------------------------------------- GPU resources

void GlRenderer::upload(GLuint name, int w, int h, const uint8_t* px, bool smooth) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (smooth && w > 1 && h > 1) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

TextureId GlRenderer::createTexture(int width, int height, const uint8_t* px, bool smooth) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        log::errorf("texture of size {}x{} refused", width, height);
        return 0;
    }
    GpuTexture t{0, width, height, smooth};
    glGenTextures(1, &t.name);
    upload(t.name, width, height, px, smooth);
    // Reuse a freed slot so ids stay small over a long session.
    for (size_t i = 0; i < textures_.size(); ++i)
        if (!textures_[i].name) {
            textures_[i] = t;
            return static_cast<TextureId>(i + 1);
        }
    textures_.push_back(t);
    return static_cast<TextureId>(textures_.size());
}

bool GlRenderer::updateTexture(TextureId id, int width, int height, const uint8_t* px) {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name || width <= 0 || height <= 0) return false;
    GpuTexture& t = textures_[id - 1];
    t.w = width;
    t.h = height;
    upload(t.name, width, height, px, t.smooth);
    return true;
}

void GlRenderer::destroyTexture(TextureId id) {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name) return;
    glDeleteTextures(1, &textures_[id - 1].name);
    textures_[id - 1] = {};
    forgetShared(id);
    // Mesh renderers holding it look it up again.
    for (MeshRenderer* m : meshes())
        if (m->gpuTexture == id) m->gpuReady = false;
}

Vec2 GlRenderer::textureSize(TextureId id) const {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name) return {0, 0};
    return {static_cast<float>(textures_[id - 1].w), static_cast<float>(textures_[id - 1].h)};
}

GLuint GlRenderer::glName(TextureId id) const {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name) return white_;
    return textures_[id - 1].name;
}

void GlRenderer::ensureTarget(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (fbo_ && w == targetW_ && h == targetH_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &colorTex_);
        glGenRenderbuffers(1, &depthRb_);
    }
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::errorf("frame target {}x{} is incomplete", w, h);
    targetW_ = w;
    targetH_ = h;
    haveFrame_ = false;
}

const GpuMesh* GlRenderer::meshFor(MeshRenderer& m) {
    if (m.gpuReady && m.gpuMesh && m.gpuMeshFor.sameShape(m.mesh) && m.gpuTextureFor == m.texture)
        return meshById_[m.gpuMesh - 1];
    const std::string key = m.mesh.key();
    auto it = meshes_.find(key);
    if (it == meshes_.end()) {
        MeshData data = buildMeshData(m.mesh);
        GpuMesh g;
        g.count = static_cast<GLsizei>(data.indices.size());
        g.keepAlive = m.mesh.terrain;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindVertexArray(0);
        it = meshes_.emplace(key, std::move(g)).first;
        meshById_.push_back(&it->second);  // unordered_map nodes do not move
        it->second.keepAlive = m.mesh.terrain;
    }
    auto pos = std::find(meshById_.begin(), meshById_.end(), &it->second);
    m.gpuMesh = static_cast<uint32_t>(pos - meshById_.begin() + 1);
    m.gpuMeshFor = m.mesh;
    m.gpuTexture = textureFor(m.texture);
    m.gpuTextureFor = m.texture;
    m.gpuReady = true;
    return &it->second;
}

// ---------------------------------------------------------------- the frame

void GlRenderer::drawFrame(Engine&) {
    const Vec2 screen = window_.sizeInPixels();
    ensureTarget(static_cast<int>(screen.x), static_cast<int>(screen.y));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, targetW_, targetH_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    activeCamerasSorted(cams_);
    stats_.cameras = static_cast<int>(cams_.size());
    for (size_t i = 0; i < cams_.size(); ++i) drawCamera(*cams_[i], screen, i == 0);
    drawUi(screen);

    // Present: copy the frame to the window and keep it for read-back.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.swap();
    haveFrame_ = true;
}

void GlRenderer::setLights(const Frustum& frustum, Vec3 camPos) {
    const Light* sun = nullptr;
    points_.clear();
    for (Light* l : lights()) {
        if (!l->lights()) continue;
        if (l->lightType == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (l->range > 0 && frustum.intersectsSphere(l->object().position(), l->range)) {
            points_.push_back({distance(l->object().position(), camPos) - l->range, l});
        }
    }
    std::sort(points_.begin(), points_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    const int n = std::min<int>(static_cast<int>(points_.size()), kMaxPointLights);
    Vec4 posRange[kMaxPointLights];
    Vec3 colors[kMaxPointLights];
    for (int i = 0; i < n; ++i) {
        const Light& l = *points_[i].second;
        posRange[i] = Vec4(l.object().position(), l.range);
        colors[i] = rgb(l.color) * l.intensity;
    }
    Vec3 sunDir = sun ? normalizeSafe(sun->object().forward()) : Vec3(0, -1, 0);
    Vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : Vec3(0);
    glUniform3fv(mesh_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(mesh_.sunColor, 1, glm::value_ptr(sunColor));
    glUniform1i(mesh_.pointCount, n);
    if (n > 0) {
        glUniform4fv(mesh_.pointPosRange, n, glm::value_ptr(posRange[0]));
        glUniform3fv(mesh_.pointColor, n, glm::value_ptr(colors[0]));
    }
}

void GlRenderer::drawCamera(Camera& cam, Vec2 screen, bool firstCamera) {
    const int vx = static_cast<int>(cam.viewport.x * screen.x), vw = static_cast<int>(cam.viewport.z * screen.x);
    const int vh = static_cast<int>(cam.viewport.w * screen.y);
    const int vy = targetH_ - static_cast<int>(cam.viewport.y * screen.y) - vh;  // GL counts from the bottom
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clearMode == CameraClear::Color) {
        glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearMode == CameraClear::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Mat4 viewProj = cam.projectionMatrix(static_cast<float>(vw) / static_cast<float>(vh)) * cam.viewMatrix();
    const Frustum frustum = Frustum::fromViewProjection(viewProj);
    const Vec3 camPos = cam.object().position();
    const Quat camRot = cam.object().rotation();

    glUseProgram(mesh_.id);
    glUniformMatrix4fv(mesh_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(mesh_.camPos, 1, glm::value_ptr(camPos));
    glUniform1i(mesh_.tex, 0);
    const SceneLighting& env = lighting_;
    Vec3 ambient = rgb(env.ambient);
    glUniform3fv(mesh_.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(mesh_.fogMode, !env.fog ? 0 : env.fogMode == FogMode::Linear ? 1 : env.fogMode == FogMode::Exponential ? 2 : 3);
    Vec3 fogColor = rgb(env.fogColor);
    glUniform3fv(mesh_.fogColor, 1, glm::value_ptr(fogColor));
    glUniform3f(mesh_.fogParams, env.fogStart, env.fogEnd, env.fogDensity);
    setLights(frustum, camPos);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    blended_.clear();
    for (MeshRenderer* m : meshes()) {
        if (!m->visible() || !cam.drawsLayer(m->object().layer())) continue;
        if (!frustum.intersects(m->worldBounds())) {
            ++stats_.meshesCulled;
            continue;
        }
        if (m->blended()) {
            blended_.push_back({m, distance(m->object().position(), camPos)});
            continue;
        }
        const Mat4& model = m->billboard ? glm::translate(Mat4(1), m->object().position()) * glm::mat4_cast(camRot) *
                                               glm::scale(Mat4(1), m->object().lossyScale())
                                         : m->object().worldMatrix();
        drawMesh(*m, model);
    }

    // Blended: far to near, depth tested but not written, so they do not hide each other.
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) { return a.dist > b.dist; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Blended& b : blended_) {
        MeshRenderer& m = *b.m;
        Mat4 model = m.billboard ? glm::translate(Mat4(1), m.object().position()) * glm::mat4_cast(camRot) *
                                       glm::scale(Mat4(1), m.object().lossyScale())
                                 : m.object().worldMatrix();
        drawMesh(m, model);
    }

    drawLines(cam, viewProj, firstCamera);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawMesh(MeshRenderer& m, const Mat4& model) {
    const GpuMesh* g = meshFor(m);
    if (!g || g->count == 0) return;
    if (m.mesh.doubleSided())
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(mesh_.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(mesh_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform2f(mesh_.tiling, m.tiling.x, m.tiling.y);
    Vec4 c = rgba(m.color);
    glUniform4fv(mesh_.color, 1, glm::value_ptr(c));
    glUniform1i(mesh_.lit, m.lit ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, glName(m.gpuTexture));
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshesDrawn;
    ++stats_.drawCalls;
}

void GlRenderer::drawLines(const Camera& cam, const Mat4& viewProj, bool withImmediate) {
    flatVerts_.clear();
    const Vec3 eye = cam.object().position();
    auto ribbon = [&](Vec3 a, Vec3 b, Color color, float width) {
        Vec3 dir = b - a;
        Vec3 side = normalizeSafe(cross(dir, (a + b) * 0.5f - eye)) * (width * 0.5f);
        if (side == Vec3(0)) return;
        Vec4 c = rgba(color);
        FlatVertex v0{a - side, {0, 0}, c}, v1{a + side, {0, 1}, c}, v2{b + side, {1, 1}, c}, v3{b - side, {1, 0}, c};
        flatVerts_.insert(flatVerts_.end(), {v0, v1, v2, v0, v2, v3});
        ++stats_.lines;
    };
    for (LineRenderer* l : lineRenderers()) {
        if (!l->isActiveAndEnabled() || !cam.drawsLayer(l->object().layer()) || l->points.size() < 2) continue;
        for (size_t i = 0; i + 1 < l->points.size(); ++i) {
            Vec3 a = l->points[i], b = l->points[i + 1];
            if (!l->useWorldSpace) {
                a = l->object().transformPoint(a);
                b = l->object().transformPoint(b);
            }
            ribbon(a, b, l->color, l->width);
        }
    }
    if (withImmediate)
        for (const Line& l : lines_) ribbon(l.a, l.b, l.color, l.width);
    if (flatVerts_.empty()) return;
    glUseProgram(flat_.id);
    glUniformMatrix4fv(flat_.transform, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(flat_.tex, 0);
    glDisable(GL_CULL_FACE);
    flushFlat(white_, GL_TRIANGLES);
}

void GlRenderer::flushFlat(GLuint texture, GLenum mode) {
    if (flatVerts_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    // Orphan the buffer each batch so the driver never waits on the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatVerts_.size() * sizeof(FlatVertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(flatVerts_.size() * sizeof(FlatVertex)), flatVerts_.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(flatVerts_.size()));
    ++stats_.drawCalls;
    flatVerts_.clear();
}

// ---------------------------------------------------------------- the 2-D list

void GlRenderer::drawUi(Vec2 screen) {
    const auto& items = ui_.items();
    stats_.quads2d = static_cast<int>(items.size());
    if (items.empty()) return;
    glViewport(0, 0, targetW_, targetH_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(flat_.id);
    // Pixels, origin top left, to clip space.
    const Mat4 ortho = glm::ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(flat_.transform, 1, GL_FALSE, glm::value_ptr(ortho));
    glUniform1i(flat_.tex, 0);
    glActiveTexture(GL_TEXTURE0);

    flatVerts_.clear();
    GLuint batchTex = 0;
    Rect batchClip{0, 0, 0, 0};
    auto sameClip = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    auto applyClip = [&](const Rect& c) {
        if (c.w <= 0) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(c.x), static_cast<GLint>(screen.y - c.y - c.h), static_cast<GLsizei>(std::max(c.w, 0.0f)),
                  static_cast<GLsizei>(std::max(c.h, 0.0f)));
    };
    applyClip(batchClip);
    for (const Draw2D& d : items) {
        const GLuint tex = d.texture ? glName(d.texture) : white_;
        if (!flatVerts_.empty() && (tex != batchTex || !sameClip(d.clip, batchClip))) flushFlat(batchTex, GL_TRIANGLES);
        if (!sameClip(d.clip, batchClip)) {
            batchClip = d.clip;
            applyClip(batchClip);
        }
        batchTex = tex;
        const Vec4 c = rgba(d.color);
        const float x0 = d.rect.x, y0 = d.rect.y, x1 = d.rect.x + d.rect.w, y1 = d.rect.y + d.rect.h;
        FlatVertex a{{x0, y0, 0}, {d.uv0.x, d.uv0.y}, c}, b{{x1, y0, 0}, {d.uv1.x, d.uv0.y}, c};
        FlatVertex e{{x1, y1, 0}, {d.uv1.x, d.uv1.y}, c}, f{{x0, y1, 0}, {d.uv0.x, d.uv1.y}, c};
        flatVerts_.insert(flatVerts_.end(), {a, b, e, a, e, f});
    }
    flushFlat(batchTex, GL_TRIANGLES);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- read-back

bool GlRenderer::readPixels(std::vector<uint8_t>& out, int& width, int& height) {
    if (!haveFrame_) return false;
    width = targetW_;
    height = targetH_;
    out.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top.
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(out.begin() + static_cast<ptrdiff_t>(y * stride), out.begin() + static_cast<ptrdiff_t>((y + 1) * stride),
                         out.begin() + static_cast<ptrdiff_t>((height - 1 - y) * stride));
    // The frame is opaque whatever blending left in alpha.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return true;
}

bool GlRenderer::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        log::errorf("no frame drawn yet: screenshot '{}' not written", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        log::errorf("screenshot '{}' could not be written", path);
        return false;
    }
    log::infof("screenshot {}x{} written to '{}'", w, h, path);
    return true;
}

}  // namespace

std::shared_ptr<Renderer> createGlRenderer(int width, int height, std::string& error, bool hiddenWindow) {
    auto r = std::make_shared<GlRenderer>();
    if (!r->init(width, height, hiddenWindow, error)) return nullptr;
    return r;
}

}  // namespace sl
