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
#include "engine/render/gl.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "engine/render/window.h"

#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sl {

namespace {

// ---------------------------------------------------------------- shaders

constexpr int kMaxPointLights = 8;

// Meshes are always drawn instanced: one draw per run of instances that share geometry, texture
// and lighting, each instance bringing its matrix, colour and surface parameters.
//   iParams: texture tiling (x, y), world-mapping scale in metres per repeat (0: the mesh's
//   UVs), specular strength.
// The instance's model matrix, four columns; shared by the mesh and the shadow pass.
#define SL_INSTANCE_MATRIX                    \
    "layout(location = 3) in vec4 iModel0;\n" \
    "layout(location = 4) in vec4 iModel1;\n" \
    "layout(location = 5) in vec4 iModel2;\n" \
    "layout(location = 6) in vec4 iModel3;\n"

// What both mesh vertex shaders hand the shared fragment shader.
#define SL_MESH_OUTPUTS    \
    "out vec3 vWorld;\n"   \
    "out vec3 vNormal;\n"  \
    "out vec2 vUv;\n"      \
    "out vec4 vColor;\n"   \
    "out vec2 vSurface;\n" \
    "out vec4 vShadow;\n"

// Normals go through the inverse transpose of the model matrix, because unit meshes are stretched
// unevenly per instance and the plain matrix would tilt them. The result is not unit length; the
// fragment shader normalises it. iParams is split here: xy scales the UVs, while zw travels on as
// vSurface (world-mapping scale, specular).
const char* kMeshVs = SL_INSTANCE_MATRIX R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
)" SL_MESH_OUTPUTS R"(void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUv = aUv * iParams.xy;
    vColor = iColor;
    vSurface = iParams.zw;
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
)";

// Colours (textures, tints, fog, sky) are authored in sRGB and lit in linear space; lit surfaces
// go through a filmic tone map before the fog, so the fog and the sky keep their exact authored
// colours and meet at the horizon.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vSurface;
in vec4 vShadow;
out vec4 fragColor;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadows;
uniform vec2 uShadowTexel;
uniform float uShininess;
uniform vec3 uAmbientUp;
uniform vec3 uAmbientDown;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uCutout;
vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }
vec3 toneMap(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
float sunVisibility(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0006 + 0.002 * (1.0 - ndl);
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
    return s / 9.0;
}
void main() {
    vec2 uv = vUv;
    if (vSurface.x > 0.0) {
        // Mapped by world position on the plane the surface faces most: boxes of any size show
        // the texture at its true scale, with no stretching.
        vec3 an = abs(vNormal);
        vec3 w = vWorld / vSurface.x;
        uv = (an.x > an.y && an.x > an.z) ? vec2(w.z, -w.y) : (an.y > an.z ? w.xz : vec2(w.x, -w.y));
    }
    vec4 tex = texture(uTex, uv);
    if (tex.a < uCutout) discard;
    vec4 base = vec4(toLinear(tex.rgb * vColor.rgb), tex.a * vColor.a);
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, -uSunDir), 0.0);
        float sun = (uShadows == 1 && ndl > 0.0) ? sunVisibility(ndl) : 1.0;
        vec3 light = mix(uAmbientDown, uAmbientUp, n.y * 0.5 + 0.5) + uSunColor * (ndl * sun);
        vec3 v = normalize(uCamPos - vWorld);
        vec3 h = normalize(v - uSunDir);
        vec3 highlight = ndl > 0.0 ? uSunColor * (vSurface.y * pow(max(dot(n, h), 0.0), uShininess) * sun) : vec3(0.0);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPosRange[i].xyz - vWorld;
            float dist = length(d);
            // Inverse-square fall-off, windowed so it reaches 0 at the light's range.
            float x = dist / uPointPosRange[i].w;
            float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
            float att = window * window / (1.0 + 25.0 * x * x);
            light += uPointColor[i] * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
        c = toneMap(c * light + highlight);
    } else {
        c = clamp(c, 0.0, 1.0);
    }
    if (uFogMode != 0) {
        float dist = length(vWorld - uCamPos);
        float f;
        if (uFogMode == 1) f = (uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4);
        else if (uFogMode == 2) f = exp(-uFogParams.z * dist);
        else { float k = uFogParams.z * dist; f = exp(-k * k); }
        c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(pow(c, vec3(1.0 / 2.2)), base.a);
}
)";

// Keyframe models: the two frames around the clip's time are both bound and blended here.
const char* kModelVs = R"(
layout(location = 0) in vec3 aPosA;
layout(location = 1) in vec3 aNormalA;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aPosB;
layout(location = 4) in vec3 aNormalB;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform float uBlend;
uniform vec4 uColor;
)" SL_MESH_OUTPUTS R"(void main() {
    vec4 w = uModel * vec4(mix(aPosA, aPosB, uBlend), 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(uModel))) * mix(aNormalA, aNormalB, uBlend);
    vUv = aUv;
    vColor = uColor;
    vSurface = vec2(0.0, 0.15);
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
)";

// The depth twin of kModelVs. It must blend positions with the same two frames and the same uBlend
// as the lit pass, or a shadow would show another pose than its model. It reads only attributes 0
// and 3, so the normals and UVs the vertex array also enables are ignored.
const char* kModelDepthVs = R"(
layout(location = 0) in vec3 aPosA;
layout(location = 3) in vec3 aPosB;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform float uBlend;
void main() { gl_Position = uViewProj * (uModel * vec4(mix(aPosA, aPosB, uBlend), 1.0)); }
)";

// The sun's depth from its side, for the shadow map.
const char* kDepthVs = SL_INSTANCE_MATRIX R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0)); }
)";

// Shared by both depth programs. The colour goes nowhere, since the shadow framebuffer has its
// draw buffer set to none; only depth is kept.
const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky: one triangle over the viewport at the far plane; the view ray of each pixel picks
// the gradient, the haze near the horizon and the sun's disc and glow.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns the pixel's far-plane point back into world space and subtracts the camera position to get
// the view ray. The upward part e drives the gradient: at e = 0 the colour is exactly uHorizon,
// and at e = 0.1 the haze still mixes in exp(-1.4) * 0.6, about 15 percent of it. uSunDir is the
// way the light travels, so the sun is seen along -uSunDir. The glow is cut off where dir.y falls
// below -0.05.
const char* kSkyFs = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunCos;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    float e = max(dir.y, 0.0);
    vec3 c = mix(uHorizon, uZenith, pow(e, 0.55));
    c = mix(c, uHorizon, exp(-e * 14.0) * 0.6);
    float d = dot(dir, -uSunDir);
    float disc = smoothstep(uSunCos - 0.00015, uSunCos + 0.00015, d);
    float glow = pow(max(d, 0.0), 48.0) * 0.35 + pow(max(d, 0.0), 6.0) * 0.08;
    c += uSunColor * (glow * step(0.0, dir.y + 0.05));
    c = mix(c, vec3(1.0, 0.98, 0.92), disc);
    fragColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
)";

// Serves both world-space lines and the 2-D list; only uTransform differs, being the camera's
// view-projection for the first and a pixel projection for the second.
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

// Texture times vertex colour with no lighting or gamma step, so colours reach the target as
// given. With the 1x1 white texture bound the result is the vertex colour alone.
const char* kFlatFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// One corner of a line ribbon or a 2-D rectangle. The member types must agree with the float
// counts given to the attribute pointers in init(): 3, 2 and 4.
struct FlatVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

// Compiles one stage and returns its name, or 0 with the driver's log in `error`. `error` is left
// untouched on success, so a message from an earlier failure survives later good compiles.
GLuint compile(GLenum type, const char* body, bool es, std::string& error) {
    // The version directive has to come before anything else in a shader, so the header is passed
    // as the first of two strings and the bodies carry no version of their own. The ES header also
    // sets float precision, which ES fragment shaders have no default for.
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

// Builds a program from two stage bodies. Returns 0 on failure, after deleting whatever was
// created up to that point, so the caller has nothing to clean up.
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
    // Shaders attached to a program are only marked for deletion here; GL frees them together with
    // the program. Dropping them now means just the program name has to be tracked.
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

// Uniform locations for the two programs built on kMeshFs: the instanced meshes and the keyframe
// models. Sharing the type lets setSceneUniforms() and setLights() fill either one.
struct MeshProgram {
    GLuint id = 0;
    GLint model, blend, color, cutout;  // keyframe models only
    GLint viewProj, shadowMat, tex, shadowMap, lit, shadows, shadowTexel, shininess, ambientUp, ambientDown, sunDir,
        sunColor, pointCount, pointPosRange, pointColor, camPos, fogMode, fogColor, fogParams;
    // Needs a linked program in `id`. A name the program lacks gives -1, and GL ignores uniform
    // writes to location -1, so the instanced program can leave `model`, `blend` and `color`
    // unset. uCutout sits in the shared fragment shader, so both programs have it.
    void locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel");
        blend = u("uBlend");
        color = u("uColor");
        cutout = u("uCutout");
        viewProj = u("uViewProj");
        shadowMat = u("uShadowMat");
        tex = u("uTex");
        shadowMap = u("uShadowMap");
        lit = u("uLit");
        shadows = u("uShadows");
        shadowTexel = u("uShadowTexel");
        shininess = u("uShininess");
        ambientUp = u("uAmbientUp");
        ambientDown = u("uAmbientDown");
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

struct SkyProgram {
    GLuint id = 0;
    GLint invViewProj, camPos, zenith, horizon, sunDir, sunColor, sunCos;
    void locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        invViewProj = u("uInvViewProj");
        camPos = u("uCamPos");
        zenith = u("uZenith");
        horizon = u("uHorizon");
        sunDir = u("uSunDir");
        sunColor = u("uSunColor");
        sunCos = u("uSunCos");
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

// Buffers and vertex array of one mesh shape. For the still frame of a keyframe model `vbo` and
// `ibo` stay 0, because those buffers belong to the GpuModel; deleting name 0 does nothing in GL.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Number of indices, not triangles; the statistics divide it by three.
    GLsizei count = 0;
    std::shared_ptr<const HeightField> keepAlive;  // the key holds its address
};

// A keyframe model on the GPU: every frame's positions and normals one after the other in one
// buffer, so a pose is two attribute offsets.
struct GpuModel {
    GLuint vao = 0, frames = 0, uvs = 0, ibo = 0;
    GLsizei count = 0;
    // Vertices in a single frame. Together with the position and normal size it gives the byte
    // distance between frames in `frames`.
    size_t vertices = 0;
    // Its first frame as an instanced mesh (meshById_), so still props of one file are one draw.
    uint32_t stillMesh = 0;
    // Keeps the source data alive so its address, which is the key in models_, cannot be reused by
    // another model.
    std::shared_ptr<const KeyframeModel> keepAlive;
};

// A slot in textures_. `name` == 0 marks a free slot, which createTexture() fills again. `smooth`
// is remembered so updateTexture() filters the new image the way the first one was.
struct GpuTexture {
    GLuint name = 0;
    int w = 0, h = 0;
    bool smooth = true;
};

// What one instance of a mesh brings to the instanced draw (attributes 3-8).
struct Instance {
    // Read by the GPU as four Vec4 columns in attributes 3 to 6; drawItems() takes the offsets of
    // all three members with offsetof, followed by colour in 7 and params in 8.
    Mat4 model;
    Vec4 color;
    Vec4 params;  // tiling x, y; world-mapping scale; specular
};

// A mesh to draw this pass, with what decides which draw it joins.
struct DrawItem {
    // One-based index into meshById_, so 0 can mean that no mesh has been looked up.
    uint32_t mesh;   // MeshRenderer::gpuMesh
    GLuint texture;  // GL name
    float shininess;
    bool lit, doubleSided;
    Instance inst;
    float cutout = 0;  // still models' leaves
    // Compares what is set once per draw and leaves out `inst`, which varies inside a draw. A
    // field that becomes a new per-draw uniform or state must be added here and in operator<, or
    // items would be drawn with their neighbour's value.
    bool sameBatch(const DrawItem& o) const {
        return mesh == o.mesh && texture == o.texture && shininess == o.shininess && lit == o.lit &&
               doubleSided == o.doubleSided && cutout == o.cutout;
    }
    // Orders by the same fields as sameBatch(), so items that can share a draw end up side by side
    // after sorting. `doubleSided` comes first, which means face culling switches at most once
    // over a sorted list.
    bool operator<(const DrawItem& o) const {
        if (doubleSided != o.doubleSided) return doubleSided < o.doubleSided;
        if (mesh != o.mesh) return mesh < o.mesh;
        if (texture != o.texture) return texture < o.texture;
        if (lit != o.lit) return lit < o.lit;
        if (cutout != o.cutout) return cutout < o.cutout;
        return shininess < o.shininess;
    }
};

// A colour (and depth) target of its own size, optionally multisampled.
struct Target {
    // `colorIsTexture` records which kind of object `color` names, because release() has to call
    // the matching delete function.
    GLuint fbo = 0, color = 0, depth = 0;  // color: a texture when single-sampled, else a renderbuffer
    int w = 0, h = 0, samples = 0;
    bool colorIsTexture = false;
    // Resets the members to their defaults after deleting, so a second call does nothing and fbo
    // == 0 can be tested to see whether the target is in use.
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) colorIsTexture ? glDeleteTextures(1, &color) : glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = {};
    }
    // Four bytes of colour plus four of depth and stencil per sample, with 0 samples counted as
    // one. 1920 x 1080 at 4 samples gives 1920 * 1080 * 8 * 4 = 66,355,200 bytes. The cast comes
    // first so the product is computed in 64 bits.
    long long bytes() const { return static_cast<long long>(w) * h * 8 * std::max(samples, 1); }
};

// Boxes, planes, quads and spheres of every size share one unit mesh, scaled per instance, so
// a level of boxes of many sizes is still one draw per material.
bool unitScaled(const Mesh& m, Vec3& scale) {
    // Gives the scale that turns the shared unit mesh into this one. A sphere uses size.x on all
    // three axes, and a flat shape gets 1 on the axis it has no thickness in. A box of 4 x 2 x 1
    // yields the scale (4, 2, 1).
    switch (m.kind) {
        case MeshKind::Box:
            scale = m.size;
            break;
        case MeshKind::Sphere:
            scale = Vec3(m.size.x);
            break;
        case MeshKind::Plane:
            scale = {m.size.x, 1, m.size.z};
            break;
        case MeshKind::Quad:
            scale = {m.size.x, m.size.y, 1};
            break;
        default:
            return false;
    }
    // A zero or negative size returns false, so the mesh is built at its own size instead: such a
    // scale would have no usable inverse for the normals. Callers must not use `scale` when the
    // result is false.
    return scale.x > 0 && scale.y > 0 && scale.z > 0;
}

// Replaces only the size and copies the rest of the mesh. The axis a shape does not use is set to
// a fixed 0, so a 10 x 10 plane and a 30 x 5 plane turn into the same shape and share one entry in
// meshes_. The cases must match those in unitScaled().
Mesh unitOf(const Mesh& m) {
    Mesh u = m;
    switch (m.kind) {
        case MeshKind::Box:
            u.size = {1, 1, 1};
            break;
        case MeshKind::Sphere:
            u.size = {1, 1, 1};
            break;
        case MeshKind::Plane:
            u.size = {1, 0, 1};
            break;
        case MeshKind::Quad:
            u.size = {1, 1, 0};
            break;
        default:
            break;
    }
    return u;
}

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
Vec4 rgba(Color c) { return {c.r, c.g, c.b, c.a}; }
// Negative parts are raised to 0 first, since a power of a negative number is not defined. The
// exponent is the one toLinear() uses in the mesh shader, so fog and sky colours convert alike on
// both sides.
Vec3 linear(Color c) { return glm::pow(glm::max(rgb(c), Vec3(0)), Vec3(2.2f)); }
// The hue of a colour at unit brightness, so a sky tints the ambient light without changing it.
Vec3 hueOf(Color c) {
    // Divides by the largest channel: (0.2, 0.4, 0.8) becomes (0.25, 0.5, 1). The floor of 1e-4
    // keeps black from dividing by zero; black stays black.
    Vec3 v = rgb(c);
    const float m = std::max({v.x, v.y, v.z, 1e-4f});
    return v / m;
}

// ---------------------------------------------------------------- the renderer

class GlRenderer final : public Renderer {
public:
    // Must succeed before anything else is called: it opens the window that owns the GL context
    // and creates the programs and buffers the other methods use.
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
    void setQualitySettings(const QualitySettings& s) override;

protected:
    void drawFrame(Engine& engine) override;

private:
    void ensureTarget(int w, int h);
    bool makeTarget(Target& t, int w, int h, int samples, bool colorTexture);
    void ensureSceneTarget();
    void ensureShadowMap(int size);
    const GpuMesh* meshFor(MeshRenderer& m);
    GLuint glName(TextureId id) const;
    const Light* findSun() const;
    Camera* shadowCamera() const;
    void drawShadows(const Camera& cam, const Light& sun);
    void drawCamera(Camera& cam, bool firstCamera);
    void drawSky(const Mat4& viewProj, Vec3 camPos);
    void setLights(const MeshProgram& p, const Frustum& frustum, Vec3 camPos);
    void setSceneUniforms(const MeshProgram& p, const Mat4& viewProj, const Frustum& frustum, Vec3 camPos);
    GpuModel* modelFor(ModelRenderer& m);
    void drawModels(const Camera* cam, const Frustum& frustum, bool depthOnly);
    bool collect(MeshRenderer& m, const Quat& camRot, DrawItem& out);
    // A keyframe model holding its first frame (a prop), as an instanced mesh item.
    bool collectStill(ModelRenderer& m, const Camera& cam, const Frustum& frustum, DrawItem& out);
    void drawItems(std::vector<DrawItem>& items, bool depthOnly);
    void drawLines(const Camera& cam, const Mat4& viewProj, bool withImmediate);
    void drawUi(Vec2 screen);
    void flushFlat(GLuint texture, GLenum mode);
    static void upload(GLuint name, int w, int h, const uint8_t* rgba, bool smooth);

    Window window_;
    MeshProgram mesh_, model_;
    GLuint modelDepthProg_ = 0;
    GLint modelDepthModel_ = -1, modelDepthViewProj_ = -1, modelDepthBlend_ = -1;
    // Filled on first use by modelFor() and kept until the renderer is destroyed. Pointers to its
    // values stay valid while more models are added.
    std::unordered_map<const KeyframeModel*, GpuModel> models_;
    FlatProgram flat_;
    SkyProgram sky_;
    GLuint depthProg_ = 0;
    GLint depthViewProj_ = -1;
    GLuint flatVao_ = 0, flatVbo_ = 0, skyVao_ = 0, instVbo_ = 0;
    // Largest instance upload so far, in bytes. It only grows, so the buffer settles at the size
    // of the biggest pass.
    GLsizeiptr instCapacity_ = 0;
    GLuint white_ = 0;
    // The frame: full window size, what the interface draws on and read-back reads.
    GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
    // Size of the frame target. The interface is drawn at this size even when the 3-D scene is
    // smaller.
    int targetW_ = 0, targetH_ = 0;
    // The 3-D scene when it is multisampled or drawn at a lower resolution; `resolve_` takes a
    // multisampled scene down to one sample before it is scaled up into the frame.
    Target scene_, resolve_;
    // Size the cameras draw at: the frame size times the resolution scale.
    int sceneW_ = 0, sceneH_ = 0;
    // `sceneDirty_` asks ensureSceneTarget() to rebuild. `msaaRefused_` remembers that the driver
    // turned multisampling down, so a window resize does not ask again; new quality settings clear
    // it.
    bool sceneDirty_ = true, msaaRefused_ = false;
    int maxSamples_ = 0;
    // The sun's shadow map.
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    // Edge length of the square map, or 0 when there is none. It is set only once the map is
    // complete, so other code can test it to know whether shadows are possible.
    int shadowSize_ = 0;
    // World space to shadow-map coordinates. It is written by drawShadows() and means something
    // only while shadowsThisFrame_ is true.
    Mat4 shadowMat_{1};
    bool shadowsThisFrame_ = false;
    // True once a frame has been drawn into the current target. Resizing the target clears it,
    // because the new storage holds nothing worth reading.
    bool haveFrame_ = false;
    // Keyed by the shape's key, or by "model:" and an address for the still frame of a keyframe
    // model. Entries are never erased while the renderer lives, which the raw pointers in
    // meshById_ rely on.
    std::unordered_map<std::string, GpuMesh> meshes_;
    std::vector<GpuMesh*> meshById_;    // MeshRenderer::gpuMesh - 1
    std::vector<GpuTexture> textures_;  // TextureId - 1
    // Reused every frame so steady state does not allocate.
    std::vector<FlatVertex> flatVerts_;
    // `opaque_` is shared by the shadow pass and the cameras, so each of them clears it before
    // filling it.
    std::vector<DrawItem> opaque_, blendedItems_;
    std::vector<Instance> instances_;
    struct Blended {
        MeshRenderer* m;
        float dist;
    };
    std::vector<Blended> blended_;
    std::vector<Camera*> cams_;
    // Visible point lights with their sort key: distance from the camera minus range.
    std::vector<std::pair<float, Light*>> points_;
};

// Returns false with `error` filled if the window or a shader program fails. The window has to
// open first, since GL calls need its context.
bool GlRenderer::init(int width, int height, bool hidden, std::string& error) {
    if (!window_.open("Strikeline", width, height, hidden)) {
        error = window_.error();
        return false;
    }
    const bool es = window_.isEs();
    // All six programs are tried before the result is tested. If several fail, `error` holds the
    // message of the last one.
    mesh_.id = link(kMeshVs, kMeshFs, es, error);
    flat_.id = link(kFlatVs, kFlatFs, es, error);
    sky_.id = link(kSkyVs, kSkyFs, es, error);
    depthProg_ = link(kDepthVs, kDepthFs, es, error);
    model_.id = link(kModelVs, kMeshFs, es, error);
    modelDepthProg_ = link(kModelDepthVs, kDepthFs, es, error);
    if (!mesh_.id || !flat_.id || !sky_.id || !depthProg_ || !model_.id || !modelDepthProg_) return false;
    mesh_.locate();
    model_.locate();
    modelDepthModel_ = glGetUniformLocation(modelDepthProg_, "uModel");
    modelDepthViewProj_ = glGetUniformLocation(modelDepthProg_, "uViewProj");
    modelDepthBlend_ = glGetUniformLocation(modelDepthProg_, "uBlend");
    flat_.locate();
    sky_.locate();
    depthViewProj_ = glGetUniformLocation(depthProg_, "uViewProj");

    glGenVertexArrays(1, &flatVao_);
    glGenBuffers(1, &flatVbo_);
    // The vertex array remembers both the attribute layout and the buffer it reads. flushFlat()
    // can therefore give flatVbo_ new storage for every batch without describing the vertices
    // again.
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, color)));
    // Has no attributes: the sky's vertices come from gl_VertexID. Core-profile GL still requires
    // a bound vertex array for a draw, so an empty one is kept.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instVbo_);
    glBindVertexArray(0);

    // A white pixel leaves a tint unchanged when multiplied, so untextured surfaces, lines and
    // solid rectangles use the same shaders as textured ones.
    const uint8_t whitePx[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    upload(white_, 1, 1, whitePx, false);
    // Upper limit for the requested sample count in ensureSceneTarget().
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

    // Generated triangles have (b - a) x (c - a) outward in a +Z-forward (left-handed) world,
    // which the projection turns clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    Vec2 px = window_.sizeInPixels();
    ensureTarget(static_cast<int>(px.x), static_cast<int>(px.y));
    return true;
}

// GL objects can be deleted only while their context exists. Nothing is touched if the window
// never opened, and the window is closed last. Names still 0 after a failed init() are ignored by
// the delete calls.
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
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &flatVbo_);
    glDeleteBuffers(1, &instVbo_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    scene_.release();
    resolve_.release();
    // Size 0 deletes the map and creates none.
    ensureShadowMap(0);
    for (auto& [k, g] : models_) {
        glDeleteVertexArrays(1, &g.vao);
        GLuint bufs[3] = {g.frames, g.uvs, g.ibo};
        glDeleteBuffers(3, bufs);
    }
    glDeleteProgram(model_.id);
    glDeleteProgram(modelDepthProg_);
    glDeleteProgram(mesh_.id);
    glDeleteProgram(flat_.id);
    glDeleteProgram(sky_.id);
    glDeleteProgram(depthProg_);
    window_.close();
}

// Only marks the scene target for rebuilding; drawFrame() does the work. The shadow map needs no
// flag, because its size is compared with the setting in every frame. Multisampling gets a fresh
// try, as the new settings may ask for a sample count the driver accepts.
void GlRenderer::setQualitySettings(const QualitySettings& s) {
    Renderer::setQualitySettings(s);
    sceneDirty_ = true;
    msaaRefused_ = false;
}

// ---------------------------------------------------------------- GPU resources

void GlRenderer::upload(GLuint name, int w, int h, const uint8_t* px, bool smooth) {
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are read as tightly packed, with no padding at their ends.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Repeating is needed for tiling and for world mapping, both of which produce UVs far outside
    // 0..1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Mipmaps are built only for smooth images larger than one pixel in both directions.
    // Everything else is sampled to the nearest texel, and the minify filter must then be one
    // without mipmaps, or the texture would be incomplete and could not be sampled.
    if (smooth && w > 1 && h > 1) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
}

// Returns the slot number plus one, so 0 stays free to mean no texture. A side below 1 or above
// 8192 is refused with a log line and 0.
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

// Replaces the image under the same GL name, so whoever holds the id shows the new pixels without
// a fresh lookup. The size may differ from the old one. Returns false for an unknown or destroyed
// id and for an empty size.
bool GlRenderer::updateTexture(TextureId id, int width, int height, const uint8_t* px) {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name || width <= 0 || height <= 0) return false;
    GpuTexture& t = textures_[id - 1];
    t.w = width;
    t.h = height;
    upload(t.name, width, height, px, t.smooth);
    return true;
}

// Does nothing for 0 or an id already destroyed. The slot is free from here on and the next
// createTexture() may hand out the same id, so holders of the old id have to let go of it now or
// they would show a stranger's image.
void GlRenderer::destroyTexture(TextureId id) {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name) return;
    glDeleteTextures(1, &textures_[id - 1].name);
    // Sets `name` back to 0, the mark of a free slot.
    textures_[id - 1] = {};
    forgetShared(id);
    // Mesh renderers holding it look it up again.
    for (MeshRenderer* m : meshes())
        if (m->gpuTexture == id) m->gpuReady = false;
}

// Size in pixels, or (0, 0) for an id that names no live texture.
Vec2 GlRenderer::textureSize(TextureId id) const {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name) return {0, 0};
    return {static_cast<float>(textures_[id - 1].w), static_cast<float>(textures_[id - 1].h)};
}

// Resolves an id to something that can always be bound. A missing or destroyed texture falls back
// to white, so the object still shows in its plain tint.
GLuint GlRenderer::glName(TextureId id) const {
    if (id == 0 || id > textures_.size() || !textures_[id - 1].name) return white_;
    return textures_[id - 1].name;
}

void GlRenderer::ensureTarget(int w, int h) {
    // A window can report a size of 0, for which a framebuffer cannot be complete, so both sides
    // are kept at 1 or more.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Called every frame, so an unchanged size costs only this comparison.
    if (fbo_ && w == targetW_ && h == targetH_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &colorTex_);
        glGenRenderbuffers(1, &depthRb_);
    }
    // The names are created once; a resize gives the same texture and renderbuffer new storage.
    // colorTex_ therefore stays valid across window sizes, but its contents do not.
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
    // The scene target is a fraction of the frame, so it has to be worked out again.
    sceneDirty_ = true;
}

// Builds a colour target with depth and stencil in `t`, replacing what it held. Returns false with
// `t` empty if the driver does not accept the combination. Framebuffer 0 is bound afterwards.
bool GlRenderer::makeTarget(Target& t, int w, int h, int samples, bool colorTexture) {
    t.release();
    // These are filled before the objects exist, so that a release() after a failed check picks
    // the right delete call for the colour object.
    t.w = w;
    t.h = h;
    t.samples = samples;
    t.colorIsTexture = colorTexture;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (colorTexture) {
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    } else {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    }
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // Both attachments must have the same sample count or the framebuffer is incomplete. A count
    // of 0 gives ordinary single-sample storage, which suits the texture case.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) t.release();
    return ok;
}

// Picks where the 3-D scene draws: straight into the frame at full resolution without
// multisampling, else a target of its own that is resolved and scaled into the frame.
void GlRenderer::ensureSceneTarget() {
    if (!sceneDirty_) return;
    // Cleared up front, so one change leads to one attempt rather than a retry in every frame.
    sceneDirty_ = false;
    const QualitySettings& qs = settings_;
    const float scale = clamp(qs.resolutionScale, 0.25f, 1.0f);
    // A 1280 x 720 frame at scale 0.75 gives a scene of 960 x 540. The lower limit of 1 keeps very
    // small windows valid.
    sceneW_ = std::max(1, static_cast<int>(std::lround(targetW_ * scale)));
    sceneH_ = std::max(1, static_cast<int>(std::lround(targetH_ * scale)));
    int samples = msaaRefused_ ? 0 : std::min(qs.msaaSamples, maxSamples_);
    scene_.release();
    resolve_.release();
    // Counts of 0 and 1 both mean no multisampling and create nothing here.
    if (samples > 1 && !makeTarget(scene_, sceneW_, sceneH_, samples, false)) {
        log::warnf("renderer: {}x multisampling refused by the driver; drawing without it", samples);
        msaaRefused_ = true;
        samples = 0;
    }
    // The resolve target is needed only when the scene size differs from the frame. An unscaled
    // multisampled scene is resolved straight into fbo_, and an unscaled scene without
    // multisampling is drawn there directly.
    const bool scaled = sceneW_ != targetW_ || sceneH_ != targetH_;
    if (scaled && !makeTarget(resolve_, sceneW_, sceneH_, 0, true)) {
        log::warnf("renderer: scaled scene target refused; drawing at full resolution");
        sceneW_ = targetW_;
        sceneH_ = targetH_;
    }
}

// Brings the map to `size` pixels square. The same size returns at once; 0 or less removes the map
// and turns shadows off. The old map is deleted before the new one is made, so the two never take
// up memory together.
void GlRenderer::ensureShadowMap(int size) {
    if (size == shadowSize_) return;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = 0;
    if (size <= 0) return;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler with bilinear filtering: each of the 9 taps is already a blend of
    // four comparisons, so the edge is soft at a small cost.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the outcome of a comparison instead of a depth, which sampler2DShadow
    // in the mesh shader requires. With GL_LEQUAL a point counts as lit when its depth is not
    // beyond the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has only a depth attachment. Without turning off the draw and read buffers,
    // desktop GL may report it as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::warnf("renderer: shadow map of {} px refused; no shadows", size);
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        shadowFbo_ = shadowTex_ = 0;
        return;
    }
    // Set last, so a refused map leaves the size at 0 and drawFrame() skips the shadow pass.
    shadowSize_ = size;
}

// Finds or builds the GPU mesh for a renderer, and refreshes its cached texture and material at
// the same time. The result is stored on the renderer, so later frames take the short way out
// until its shape, texture, material or `gpuReady` changes.
const GpuMesh* GlRenderer::meshFor(MeshRenderer& m) {
    if (m.gpuReady && m.gpuMesh && m.gpuMeshFor.sameShape(m.mesh) && m.gpuTextureFor == m.texture &&
        m.gpuMaterialFor == m.material)
        return meshById_[m.gpuMesh - 1];
    Vec3 unitScale;
    // Shapes that can be scaled are looked up in unit size, so boxes of many sizes find the same
    // entry. collect() puts the real size back through the instance matrix.
    const Mesh shape = unitScaled(m.mesh, unitScale) ? unitOf(m.mesh) : m.mesh;
    const std::string key = shape.key();
    auto it = meshes_.find(key);
    if (it == meshes_.end()) {
        MeshData data = buildMeshData(shape);
        GpuMesh g;
        g.count = static_cast<GLsizei>(data.indices.size());
        g.keepAlive = m.mesh.terrain;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // The index buffer binding is stored in the vertex array, so it must be bound while this
        // array is. Draws then only need to bind the array.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        // Locations 0, 1 and 2 are position, normal and UV, as kMeshVs declares them; the depth
        // program reads just the first.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // The per-instance attributes read the shared instance buffer; their offsets are set
        // for every draw.
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        it = meshes_.emplace(key, std::move(g)).first;
        meshById_.push_back(&it->second);  // unordered_map nodes do not move
        it->second.keepAlive = m.mesh.terrain;
    }
    // Searches the list to turn the entry into its one-based id. This is linear in the number of
    // meshes, but runs only when the renderer's cached values are out of date.
    auto pos = std::find(meshById_.begin(), meshById_.end(), &it->second);
    m.gpuMesh = static_cast<uint32_t>(pos - meshById_.begin() + 1);
    m.gpuMeshFor = m.mesh;
    m.gpuMaterialFor = m.material;
    // A material that is found and available wins over the renderer's own texture. Otherwise the
    // pointer stays null, and both the texture here and the surface values in collect() come from
    // the renderer.
    m.gpuMaterial = nullptr;
    if (!m.material.empty())
        if (const Material* mat = findMaterial(m.material); mat && mat->available()) m.gpuMaterial = mat;
    m.gpuTexture = textureFor(m.gpuMaterial ? m.gpuMaterial->texture : m.texture);
    m.gpuTextureFor = m.texture;
    m.gpuReady = true;
    return &it->second;
}

// ---------------------------------------------------------------- the frame

void GlRenderer::drawFrame(Engine&) {
    const Vec2 screen = window_.sizeInPixels();
    // The order matters: a new frame size marks the scene target dirty, and the next call acts on
    // that mark.
    ensureTarget(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ensureSceneTarget();
    ensureShadowMap(settings_.shadowMapSize);

    // Has to come before shadowCamera(), which searches this list.
    activeCamerasSorted(cams_);
    stats_.cameras = static_cast<int>(cams_.size());
    shadowsThisFrame_ = false;
    const Light* sun = findSun();
    Camera* main = shadowCamera();
    // Shadows need a map, a sun and a camera to fit the map to. If one is missing,
    // shadowsThisFrame_ stays false and the mesh shader treats surfaces as fully lit by the sun.
    if (shadowSize_ > 0 && sun && main) drawShadows(*main, *sun);

    // The scene, then into the frame at full size.
    const Target& drawTo = scene_.fbo ? scene_ : resolve_;
    // The first that exists: the multisampled target, the reduced one, then the frame itself.
    const GLuint sceneFbo = drawTo.fbo ? drawTo.fbo : fbo_;
    stats_.msaaSamples = scene_.fbo ? scene_.samples : 0;
    stats_.sceneWidth = sceneW_;
    stats_.sceneHeight = sceneH_;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sceneW_, sceneH_);
    // Clearing obeys both the scissor box and the depth mask, so leftovers from earlier drawing
    // have to be undone first.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Clears the whole target, because the cameras' viewports need not cover it and a camera may
    // clear nothing itself.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < cams_.size(); ++i) drawCamera(*cams_[i], i == 0);
    if (scene_.fbo) {
        // Multisampled: resolve at the same size (a rule of ES 3), then scale if needed.
        const GLuint to = resolve_.fbo ? resolve_.fbo : fbo_;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Scaling is a separate step with linear filtering. It also serves a scene that was drawn into
    // resolve_ directly, without multisampling.
    if (resolve_.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // The interface is drawn after the scaling, at full resolution, so text stays sharp when the
    // scene is rendered smaller.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    drawUi(screen);

    // Present: copy the frame to the window and keep it for read-back.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.swap();
    haveFrame_ = true;

    // An estimate from sizes: 8 bytes per pixel for the frame's colour and depth, the same per
    // sample for the scene targets, and 4 per shadow texel.
    long long bytes = static_cast<long long>(targetW_) * targetH_ * 8 + scene_.bytes() + resolve_.bytes() +
                      static_cast<long long>(shadowSize_) * shadowSize_ * 4;
    // A smooth texture is counted at four thirds for its chain of mipmaps: 256 x 256 takes 262,144
    // bytes plain and 349,525 smooth.
    for (const GpuTexture& t : textures_)
        if (t.name) bytes += static_cast<long long>(t.w) * t.h * 4 * (t.smooth ? 4 : 3) / 3;
    stats_.textureBytes = bytes;
}

// The brightest directional light that is on; between equals the first in the list wins. Returns
// null if there is none, which callers handle as a black sun.
const Light* GlRenderer::findSun() const {
    const Light* sun = nullptr;
    for (Light* l : lights())
        if (l->lights() && l->lightType == LightType::Directional && (!sun || l->intensity > sun->intensity)) sun = l;
    return sun;
}

// The camera the shadow map is fitted to: the first that draws the world (clears its colour).
Camera* GlRenderer::shadowCamera() const {
    for (Camera* c : cams_)
        if (c->clearMode == CameraClear::Color) return c;
    // With no colour-clearing camera the first in the list has to do; with no cameras at all the
    // result is null.
    return cams_.empty() ? nullptr : cams_.front();
}

// One map fitted around what the camera sees up to kShadowDistance, snapped to whole texels so
// the edges do not crawl as the camera moves.
void GlRenderer::drawShadows(const Camera& cam, const Light& sun) {
    // The radius comes to 33 and the centre lies 24 ahead of the camera, so along the view
    // direction the map reaches from 9 behind the camera to 57 in front.
    constexpr float kShadowDistance = 60;
    const Vec3 camPos = cam.object().position();
    Vec3 fwd = cam.object().forward();
    // Height is dropped from the view direction, so looking up or down does not slide the covered
    // area along the ground.
    fwd.y = 0;
    fwd = normalizeSafe(fwd);
    const float radius = kShadowDistance * 0.55f;
    const Vec3 centre = camPos + fwd * (kShadowDistance * 0.4f);
    const Vec3 dir = normalizeSafe(sun.object().forward());
    // lookAt needs an up vector that is not parallel to the view direction. A sun almost straight
    // overhead therefore switches to +Z.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The eye stands three radii back, 99 units, and the projection below reaches to 198. The
    // centre sits near the middle of the depth range, leaving room for casters between the sun and
    // the visible area.
    Mat4 view = glm::lookAt(centre - dir * (radius * 3), centre, up);
    // World size of one map texel: 66 units over 2048 texels is about 0.032.
    const float texel = 2 * radius / static_cast<float>(shadowSize_);
    // The world origin is measured in the sun's view and the view is shifted until it falls on a
    // whole texel. If it lies at 10.3 texels, the shift is -0.3 of a texel. Fixed objects then hit
    // the same texels as the camera moves under a steady sun.
    Vec4 origin = view * Vec4(0, 0, 0, 1);
    view = glm::translate(Mat4(1), Vec3(std::round(origin.x / texel) * texel - origin.x,
                                        std::round(origin.y / texel) * texel - origin.y, 0)) *
           view;
    const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6);
    const Mat4 lightViewProj = proj * view;
    // Culling uses the sun's volume rather than the camera's, so objects out of view can still
    // throw a shadow into it.
    const Frustum frustum = Frustum::fromViewProjection(lightViewProj);

    opaque_.clear();
    const Quat camRot = cam.object().rotation();
    for (MeshRenderer* m : meshes()) {
        // Unlit and blended meshes cast no shadow, nor do billboards, which turn with the camera
        // and would drag their shadows around. The camera's layer mask applies here too.
        if (!m->drawn() || !m->lit || m->blended() || m->billboard || !cam.drawsLayer(m->object().layer())) continue;
        if (!frustum.intersects(m->worldBounds())) continue;
        DrawItem it;
        if (collect(*m, camRot, it)) opaque_.push_back(it);
    }
    // Leaves are cut out of their skin, which the depth pass does not read: they cast none.
    for (ModelRenderer* m : models())
        if (DrawItem it; m->alphaCut <= 0 && collectStill(*m, cam, frustum, it)) opaque_.push_back(it);
    std::sort(opaque_.begin(), opaque_.end());
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depth slightly away from the sun, more on steep surfaces, so that a lit
    // surface does not shadow itself in stripes. sunVisibility() adds a small bias of its own.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProg_);
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    // drawItems() and drawModels() count into the same total, so the share of shadow draws is
    // taken as a difference.
    const int before = stats_.drawCalls;
    drawItems(opaque_, true);
    // Skips the program switch when there are no models. Only models playing a clip are drawn
    // here; the still ones were already in the list above.
    if (!models().empty()) {
        glUseProgram(modelDepthProg_);
        glUniformMatrix4fv(modelDepthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        drawModels(&cam, frustum, true);
    }
    stats_.shadowDrawCalls = stats_.drawCalls - before;
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Clip space to the map's 0..1 texture and depth range.
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    shadowMat_ = bias * lightViewProj;
    // Set at the end, once the map and its matrix are ready for setSceneUniforms().
    shadowsThisFrame_ = true;
}

void GlRenderer::setLights(const MeshProgram& p, const Frustum& frustum, Vec3 camPos) {
    // Uniform calls act on the program in use, so `p` has to be current. setSceneUniforms() takes
    // care of that.
    const Light* sun = findSun();
    points_.clear();
    for (Light* l : lights()) {
        if (!l->lights() || l->lightType != LightType::Point) continue;
        // Lights whose sphere of influence misses the view are dropped. A range of 0 or less is
        // dropped as well, because the shader divides by it. The sort key is the distance to the
        // edge of the sphere: a light 20 away with range 15 gets 5 and comes before one 8 away
        // with range 2, which gets 6.
        if (l->range > 0 && frustum.intersectsSphere(l->object().position(), l->range))
            points_.push_back({distance(l->object().position(), camPos) - l->range, l});
    }
    std::sort(points_.begin(), points_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // The shader's arrays hold 8 lights, so with more in view the ones with the lowest keys are
    // kept. kMaxPointLights and the array sizes in kMeshFs must change together.
    const int n = std::min<int>(static_cast<int>(points_.size()), kMaxPointLights);
    Vec4 posRange[kMaxPointLights];
    Vec3 colors[kMaxPointLights];
    for (int i = 0; i < n; ++i) {
        const Light& l = *points_[i].second;
        // The range travels in w for the shader's fall-off. At half the range x = 0.5, the window
        // is 1 - 0.0625 = 0.9375, and the strength is 0.9375 squared over 1 + 25 * 0.25, about
        // 0.12.
        posRange[i] = Vec4(l.object().position(), l.range);
        colors[i] = rgb(l.color) * l.intensity;
    }
    // Without a sun the direction only has to be a valid unit vector; the black colour removes its
    // effect.
    Vec3 sunDir = sun ? normalizeSafe(sun->object().forward()) : Vec3(0, -1, 0);
    Vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : Vec3(0);
    glUniform3fv(p.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
    glUniform1i(p.pointCount, n);
    // With no lights the arrays above are unset, and pointCount = 0 keeps the shader from reading
    // the old ones.
    if (n > 0) {
        glUniform4fv(p.pointPosRange, n, glm::value_ptr(posRange[0]));
        glUniform3fv(p.pointColor, n, glm::value_ptr(colors[0]));
    }
}

// Fills a draw item from a mesh renderer, refreshing its GPU data on the way. Returns false for a
// mesh with no indices, and the caller then leaves it out. `cutout` is not touched, so `out`
// should be freshly made.
bool GlRenderer::collect(MeshRenderer& m, const Quat& camRot, DrawItem& out) {
    const GpuMesh* g = meshFor(m);
    if (!g || g->count == 0) return false;
    const Material* mat = m.gpuMaterial;
    out.mesh = m.gpuMesh;
    out.texture = glName(m.gpuTexture);
    out.lit = m.lit;
    out.doubleSided = m.mesh.doubleSided();
    // 16 is the shininess of a mesh without a material.
    out.shininess = mat ? mat->shininess : 16.0f;
    // A billboard takes its position and scale from its object but its rotation from the camera,
    // so it always faces the view.
    out.inst.model = m.billboard ? glm::translate(Mat4(1), m.object().position()) * glm::mat4_cast(camRot) *
                                       glm::scale(Mat4(1), m.object().lossyScale())
                                 : m.object().worldMatrix();
    // Multiplied on the right, so the unit mesh is first brought to its own size and then moved by
    // the object's transform. A box of size 4 on an object scaled by 2 ends up 8 wide.
    if (Vec3 unitScale; unitScaled(m.mesh, unitScale)) out.inst.model = out.inst.model * glm::scale(Mat4(1), unitScale);
    // A material supplies the tint but not the opacity, which stays with the renderer's colour.
    out.inst.color = mat ? Vec4(rgb(mat->tint), m.color.a) : rgba(m.color);
    // A positive material scale selects mapping by world position, for which tiling plays no part
    // and is set to 1. Without a material the mesh's UVs are used with the renderer's tiling and a
    // faint highlight of 0.08.
    out.inst.params = mat ? Vec4(1, 1, mat->scale, mat->specular) : Vec4(m.tiling.x, m.tiling.y, 0, 0.08f);
    // A material without a scale also uses the mesh's UVs, so the tiling comes back while the
    // material keeps its specular strength.
    if (mat && mat->scale <= 0) out.inst.params = Vec4(m.tiling.x, m.tiling.y, 0, mat->specular);
    return true;
}

// Draws the items in runs of the same batch key, one instanced draw per run. Items are drawn in
// the order given (the caller sorts opaque ones by key, blended ones far to near).
void GlRenderer::drawItems(std::vector<DrawItem>& items, bool depthOnly) {
    // An empty list returns before any state changes. Otherwise the caller must have the matching
    // program in use: mesh_ for the lit pass, the depth program when `depthOnly` is set.
    if (items.empty()) return;
    instances_.clear();
    // Instances are copied in item order, so item i is instance i in the buffer and a run of items
    // is a continuous stretch of it.
    for (const DrawItem& it : items) instances_.push_back(it.inst);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
    // Orphaned every pass so the driver never waits for the previous pass's draws.
    instCapacity_ = std::max(instCapacity_, bytes);
    glBufferData(GL_ARRAY_BUFFER, instCapacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
    // -1 matches neither wanted state, so the first run sets face culling whatever was left
    // behind.
    int cull = -1;
    // Assumes the cutout uniform is 0 on entry, which the reset at the end of this method keeps
    // true.
    float cut = 0;
    // `i` is the start of a run and `j` the first item after it. Items a, a, b, a give three
    // draws, since only neighbours are joined.
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[j].sameBatch(items[i])) ++j;
        const DrawItem& first = items[i];
        const GpuMesh& g = *meshById_[first.mesh - 1];
        const int wantCull = first.doubleSided ? 0 : 1;
        if (wantCull != cull) {
            wantCull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            cull = wantCull;
        }
        if (!depthOnly) {
            glUniform1i(mesh_.lit, first.lit ? 1 : 0);
            glUniform1f(mesh_.shininess, first.shininess);
            glBindTexture(GL_TEXTURE_2D, first.texture);
            if (first.cutout != cut) glUniform1f(mesh_.cutout, cut = first.cutout);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
        // ES 3.0 has no draw call with a starting instance, so the instance attributes are pointed
        // at the run's first entry instead. An Instance is 96 bytes (64 + 16 + 16), so a run
        // starting at item 10 begins at byte 960.
        const size_t base = i * sizeof(Instance);
        // A matrix attribute takes one location per column, hence the four pointers at 3 to 6.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, params)));
        const GLsizei n = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, n);
        ++stats_.drawCalls;
        if (!depthOnly) stats_.meshesDrawn += n;
        stats_.triangles += static_cast<long long>(g.count / 3) * n;
        i = j;
    }
    // Puts the uniform back to 0, so the next list, such as the blended one, does not inherit the
    // last cutout.
    if (cut != 0) glUniform1f(mesh_.cutout, 0);
    glBindVertexArray(0);
}

bool GlRenderer::collectStill(ModelRenderer& m, const Camera& cam, const Frustum& frustum, DrawItem& out) {
    // A model without a clip stands still and is drawn here; drawModels() skips exactly those, so
    // no model is drawn twice. `frustum` is the camera's or the sun's, depending on the pass.
    if (!m.clip.empty() || !m.visible() || !cam.drawsLayer(m.object().layer())) return false;
    const Vec3 scale = m.object().lossyScale();
    // The bounding radius grows with the largest axis of the scale. The absolute value matters for
    // mirrored objects: a scale of (-3, 1, 1) must give 3, not 1.
    const float reach = m.reach * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    if (!frustum.intersectsSphere(m.object().position(), reach)) return false;
    const GpuModel* g = modelFor(m);
    if (!g) return false;
    out.mesh = g->stillMesh;
    out.texture = glName(textureFor(m.skinSource()));
    // The same shininess drawModels() sets, so a prop does not change its look when a clip starts.
    out.shininess = 24;
    out.lit = true;
    out.doubleSided = false;
    out.cutout = m.alphaCut;
    out.inst.model = m.drawMatrix();
    out.inst.color = rgba(m.color);
    out.inst.params = Vec4(1, 1, 0, 0.15f);  // the keyframe program's highlight
    return true;
}

// Finds or uploads the GPU copy of a keyframe model. Models that share the same data share one
// entry. Returns null when there is no data or no frame, and callers skip the model.
GpuModel* GlRenderer::modelFor(ModelRenderer& m) {
    const KeyframeModel* data = m.data();
    if (!data || data->frames.empty()) return nullptr;
    auto it = models_.find(data);
    if (it != models_.end()) return &it->second;
    GpuModel g;
    g.vertices = data->vertexCount();
    g.count = static_cast<GLsizei>(data->indices.size());
    std::vector<Vec3> interleaved;
    // Two Vec3 per vertex and frame: the position and then the normal.
    interleaved.reserve(data->frames.size() * g.vertices * 2);
    for (const KeyframeModel::Frame& f : data->frames)
        for (size_t v = 0; v < g.vertices; ++v) interleaved.insert(interleaved.end(), {f.positions[v], f.normals[v]});
    glGenVertexArrays(1, &g.vao);
    // This array serves the animated draws. Its UV pointer and index buffer are fixed here, while
    // the position and normal pointers depend on the pose and are set by drawModels().
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.frames);
    glBindBuffer(GL_ARRAY_BUFFER, g.frames);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(Vec3)), interleaved.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.uvs);
    glBindBuffer(GL_ARRAY_BUFFER, g.uvs);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->uvs.size() * sizeof(Vec2)), data->uvs.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->indices.size() * sizeof(uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    // Only switched on here. 0 and 1 read the first frame of a pose, 3 and 4 the second.
    for (GLuint a : {0u, 1u, 3u, 4u}) glEnableVertexAttribArray(a);
    // The first frame again, read as a plain mesh by the instanced programs.
    GpuMesh still;
    still.count = g.count;
    glGenVertexArrays(1, &still.vao);
    glBindVertexArray(still.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.frames);
    glEnableVertexAttribArray(0);
    // Offset 0 of the shared buffer is the start of the first frame, and the stride steps over the
    // normals in between.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec3), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec3), reinterpret_cast<void*>(sizeof(Vec3)));
    glBindBuffer(GL_ARRAY_BUFFER, g.uvs);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // The buffers stay the model's: this entry owns only its vertex array.
    auto slot = meshes_.emplace("model:" + std::to_string(reinterpret_cast<uintptr_t>(data)), std::move(still)).first;
    meshById_.push_back(&slot->second);
    // Taken after the push, so the size is the one-based id of the entry just added.
    g.stillMesh = static_cast<uint32_t>(meshById_.size());
    // Held for as long as its buffers are: the map's key is its address.
    g.keepAlive = m.sharedData();
    return &models_.emplace(data, std::move(g)).first->second;
}

// Draws every visible keyframe model the camera sees with the program in use (the lit one, or
// the depth one for the shadow map).
void GlRenderer::drawModels(const Camera* cam, const Frustum& frustum, bool depthOnly) {
    // drawItems() may have left face culling off, depending on its last run.
    glEnable(GL_CULL_FACE);
    for (ModelRenderer* m : models()) {
        // The caller has already put the program in use and set its view-projection.
        if (m->clip.empty()) continue;  // still: drawn with the instanced meshes
        if (!m->visible() || (cam && !cam->drawsLayer(m->object().layer()))) continue;
        const Vec3 pos = m->object().position();
        const Vec3 scale = m->object().lossyScale();
        const float reach = m->reach * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        if (!frustum.intersectsSphere(pos, reach)) continue;
        GpuModel* g = modelFor(*m);
        if (!g) continue;
        int a, b;
        float blend;
        // Gives the two frames around the current time and the weight of the second.
        m->pose(a, b, blend);
        const Mat4 world = m->drawMatrix();
        if (depthOnly) {
            glUniformMatrix4fv(modelDepthModel_, 1, GL_FALSE, glm::value_ptr(world));
            glUniform1f(modelDepthBlend_, blend);
        } else {
            glUniformMatrix4fv(model_.model, 1, GL_FALSE, glm::value_ptr(world));
            glUniform1f(model_.blend, blend);
            const Vec4 c = rgba(m->color);
            glUniform4fv(model_.color, 1, glm::value_ptr(c));
            // These are set for each model because they are not part of the scene uniforms;
            // drawItems() sets its own copies in the other program.
            glUniform1i(model_.lit, 1);
            glUniform1f(model_.shininess, 24);
            glUniform1f(model_.cutout, m->alphaCut);
            glBindTexture(GL_TEXTURE_2D, glName(textureFor(m->skinSource())));
            ++stats_.meshesDrawn;
        }
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g->frames);
        // A frame takes vertices * 24 bytes. With 100 vertices frame 3 starts at 7200, and its
        // first normal 12 bytes later. Blending frames 3 and 4 is then just a matter of the
        // offsets 7200 and 9600, with nothing uploaded.
        const size_t stride = 2 * sizeof(Vec3), frameBytes = g->vertices * stride;
        const size_t offA = static_cast<size_t>(a) * frameBytes, offB = static_cast<size_t>(b) * frameBytes;
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offA));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offA + sizeof(Vec3)));
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offB));
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offB + sizeof(Vec3)));
        glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += g->count / 3;
    }
    glBindVertexArray(0);
}

void GlRenderer::drawSky(const Mat4& viewProj, Vec3 camPos) {
    const SceneLighting& env = lighting_;
    const Light* sun = findSun();
    // Lets the shader turn a screen position back into a point in the world, and from there into a
    // view ray.
    const Mat4 inv = glm::inverse(viewProj);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.camPos, 1, glm::value_ptr(camPos));
    // With fog on, its colour replaces the horizon's, so far objects fade into the same colour the
    // sky has behind them.
    const Vec3 zenith = linear(env.skyZenith), horizon = linear(env.fog ? env.fogColor : env.skyHorizon);
    glUniform3fv(sky_.zenith, 1, glm::value_ptr(zenith));
    glUniform3fv(sky_.horizon, 1, glm::value_ptr(horizon));
    const Vec3 sunDir = sun ? normalizeSafe(sun->object().forward()) : Vec3(0, -1, 0);
    const Vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : Vec3(0);
    glUniform3fv(sky_.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(sky_.sunColor, 1, glm::value_ptr(sunColor));
    // Without a sun the threshold is 2. The dot product of two unit vectors does not exceed 1, so
    // no disc appears.
    glUniform1f(sky_.sunCos, sun ? std::cos(env.sunSize * kDeg2Rad) : 2.0f);
    // The sky is drawn right after the clear and before the scene, so it needs no depth test, and
    // it must not write depth that could hide what follows.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao_);
    // The ids 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3). This one triangle
    // covers the whole viewport and the excess is clipped.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    // Turned back on, or the opaque meshes drawn next would leave no depth.
    glDepthMask(GL_TRUE);
}

// Everything the mesh fragment shader needs about the scene, for one of the two programs that
// share it; leaves `p` in use.
void GlRenderer::setSceneUniforms(const MeshProgram& p, const Mat4& viewProj, const Frustum& frustum, Vec3 camPos) {
    const SceneLighting& env = lighting_;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p.shadowMat, 1, GL_FALSE, glm::value_ptr(shadowMat_));
    glUniform3fv(p.camPos, 1, glm::value_ptr(camPos));
    // The two samplers must name different units, because GL does not allow a normal and a shadow
    // sampler to share one in a draw. drawCamera() binds the map to unit 1.
    glUniform1i(p.tex, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(p.shadows, shadowsThisFrame_ ? 1 : 0);
    // The step between the shader's nine shadow taps: one texel in 0..1 coordinates, or 0 when
    // there is no map to divide by.
    glUniform2f(p.shadowTexel, shadowSize_ ? 1.0f / shadowSize_ : 0.0f, shadowSize_ ? 1.0f / shadowSize_ : 0.0f);
    // Ambient from the sky above and the ground below, at the scene's ambient brightness.
    const Vec3 ambient = rgb(env.ambient);
    // The sky and ground colours add only their hue; the brightness comes from `ambient`, a little
    // raised from above and lowered from below. Without a sky both directions get the same light.
    const Vec3 up = env.sky ? ambient * hueOf(env.skyZenith) * 1.1f : ambient;
    const Vec3 down = env.sky ? ambient * hueOf(env.groundColor) * 0.7f : ambient;
    glUniform3fv(p.ambientUp, 1, glm::value_ptr(up));
    glUniform3fv(p.ambientDown, 1, glm::value_ptr(down));
    // The numbers are the ones kMeshFs tests: 0 for none, 1 linear, 2 exponential, and 3 for the
    // squared form.
    glUniform1i(p.fogMode, !env.fog                              ? 0
                           : env.fogMode == FogMode::Linear      ? 1
                           : env.fogMode == FogMode::Exponential ? 2
                                                                 : 3);
    Vec3 fogColor = linear(env.fogColor);
    glUniform3fv(p.fogColor, 1, glm::value_ptr(fogColor));
    // Linear fog reads the first two, the exponential kinds the third. With start 20 and end 100,
    // a surface 40 away keeps (100 - 40) / 80 = 75 percent of its own colour.
    glUniform3f(p.fogParams, env.fogStart, env.fogEnd, env.fogDensity);
    setLights(p, frustum, camPos);
}

void GlRenderer::drawCamera(Camera& cam, bool firstCamera) {
    // Viewport fractions are taken of the scene target, which may be smaller than the window.
    const float sw = static_cast<float>(sceneW_), sh = static_cast<float>(sceneH_);
    const int vx = static_cast<int>(cam.viewport.x * sw), vw = static_cast<int>(cam.viewport.z * sw);
    const int vh = static_cast<int>(cam.viewport.w * sh);
    // In a scene 720 high, a viewport with y = 0 and height 0.5 gives vh = 360 and vy = 720 - 0 -
    // 360 = 360, the upper half in GL's terms.
    const int vy = sceneH_ - static_cast<int>(cam.viewport.y * sh) - vh;  // GL counts from the bottom
    // Nothing to draw, and a height of 0 would break the aspect ratio below. This returns before
    // the scissor test is switched on, so nothing is left to undo.
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport and obeys the scissor box, so without this a small camera would
    // wipe the whole target.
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
    const SceneLighting& env = lighting_;
    // Only a camera that clears the colour gets the sky. One that clears just depth draws over an
    // earlier picture, which the sky would cover.
    if (env.sky && cam.clearMode == CameraClear::Color) drawSky(viewProj, camPos);

    // Both programs need the same scene values. The instanced one comes second because each call
    // leaves its program in use, and drawItems() expects mesh_.
    setSceneUniforms(model_, viewProj, frustum, camPos);
    setSceneUniforms(mesh_, viewProj, frustum, camPos);

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Back to unit 0, where the later texture binds are meant to go; otherwise they would replace
    // the shadow map.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    opaque_.clear();
    blended_.clear();
    for (MeshRenderer* m : meshes()) {
        if (!m->drawn() || !cam.drawsLayer(m->object().layer())) continue;
        if (!frustum.intersects(m->worldBounds())) {
            ++stats_.meshesCulled;
            continue;
        }
        // Blended meshes are set aside with their distance and turned into draw items after
        // sorting. The distance is measured to the object's position, not to its nearest surface.
        if (m->blended()) {
            blended_.push_back({m, distance(m->object().position(), camPos)});
            continue;
        }
        DrawItem it;
        if (collect(*m, camRot, it)) opaque_.push_back(it);
    }
    for (ModelRenderer* m : models())
        if (DrawItem it; collectStill(*m, cam, frustum, it)) opaque_.push_back(it);
    // Opaque order is free, since the depth test sorts out what is in front, so the items are
    // grouped for the fewest draws.
    std::sort(opaque_.begin(), opaque_.end());
    drawItems(opaque_, false);
    // Moving models use their own program. mesh_ is put back afterwards for the blended items
    // below.
    if (!models().empty()) {
        glUseProgram(model_.id);
        drawModels(&cam, frustum, false);
        glUseProgram(mesh_.id);
    }

    // Blended: far to near, depth tested but not written, so they do not hide each other.
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) { return a.dist > b.dist; });
    // Filled in far-to-near order and not sorted by batch key, as that would break the blending.
    // Neighbours that happen to match still share a draw.
    blendedItems_.clear();
    for (const Blended& b : blended_) {
        DrawItem it;
        if (collect(*b.m, camRot, it)) blendedItems_.push_back(it);
    }
    glEnable(GL_BLEND);
    // Colour is mixed by the source alpha, while alpha itself accumulates with a factor of one.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawItems(blendedItems_, false);

    // Lines come last, with blending on and depth writes still off, so scene objects hide them but
    // they hide nothing. The immediate ones go to the first camera only, or later cameras would
    // draw them again.
    drawLines(cam, viewProj, firstCamera);
    glDepthMask(GL_TRUE);
    // The blits in drawFrame() obey the scissor box as well, so it has to be off when the last
    // camera is done.
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawLines(const Camera& cam, const Mat4& viewProj, bool withImmediate) {
    flatVerts_.clear();
    const Vec3 eye = cam.object().position();
    // Draws a segment as a flat strip of two triangles turned to the camera. This gives lines a
    // width in world units, so they grow thinner with distance.
    auto ribbon = [&](Vec3 a, Vec3 b, Color color, float width) {
        Vec3 dir = b - a;
        // The cross product is at right angles to both the line and the sight line to its middle.
        // Scaled to half the width, it moves the corners to either side: a width of 0.1 puts them
        // 0.05 away.
        Vec3 side = normalizeSafe(cross(dir, (a + b) * 0.5f - eye)) * (width * 0.5f);
        // A segment without length, or one pointing straight at the eye, has no sideways direction
        // and is skipped.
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
            // Points given in the object's space are moved to world space here, so that one
            // view-projection serves the whole batch.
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
    // Which side of a ribbon faces the camera depends on the direction of the segment, so culling
    // would drop some of them.
    glDisable(GL_CULL_FACE);
    flushFlat(white_, GL_TRIANGLES);
}

// Draws the collected vertices with one texture and empties the list. Program, transform and
// blending are the caller's job. An empty list does nothing, so it may be called freely at the end
// of a batch.
void GlRenderer::flushFlat(GLuint texture, GLenum mode) {
    if (flatVerts_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    // Orphan the buffer each batch so the driver never waits on the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatVerts_.size() * sizeof(FlatVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(flatVerts_.size() * sizeof(FlatVertex)),
                    flatVerts_.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(flatVerts_.size()));
    ++stats_.drawCalls;
    flatVerts_.clear();
}

// ---------------------------------------------------------------- the 2-D list

void GlRenderer::drawUi(Vec2 screen) {
    // Draws the rectangles in list order, later ones on top, and joins neighbours with the same
    // texture and clip into one draw.
    const auto& items = ui_.items();
    stats_.quads2d = static_cast<int>(items.size());
    if (items.empty()) return;
    // The cameras left their own viewport behind, measured in scene pixels.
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
        // No width means no clipping, so the scissor test is switched off instead of set to an
        // empty box.
        if (c.w <= 0) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        // The scissor box counts from the bottom: on a screen 720 high, a clip at y = 100 with
        // height 50 starts at 720 - 100 - 50 = 570.
        glScissor(static_cast<GLint>(c.x), static_cast<GLint>(screen.y - c.y - c.h),
                  static_cast<GLsizei>(std::max(c.w, 0.0f)), static_cast<GLsizei>(std::max(c.h, 0.0f)));
    };
    applyClip(batchClip);
    for (const Draw2D& d : items) {
        const GLuint tex = d.texture ? glName(d.texture) : white_;
        // Must run before the scissor box changes, because the waiting rectangles belong to the
        // old clip and would otherwise be cut by the new one.
        if (!flatVerts_.empty() && (tex != batchTex || !sameClip(d.clip, batchClip))) flushFlat(batchTex, GL_TRIANGLES);
        if (!sameClip(d.clip, batchClip)) {
            batchClip = d.clip;
            applyClip(batchClip);
        }
        batchTex = tex;
        const Vec4 c = rgba(d.color);
        const float x0 = d.rect.x, y0 = d.rect.y, x1 = d.rect.x + d.rect.w, y1 = d.rect.y + d.rect.h;
        // Corners run from the top left by way of b, e and f around the rectangle, and the
        // triangles a-b-e and a-e-f share the diagonal.
        FlatVertex a{{x0, y0, 0}, {d.uv0.x, d.uv0.y}, c}, b{{x1, y0, 0}, {d.uv1.x, d.uv0.y}, c};
        FlatVertex e{{x1, y1, 0}, {d.uv1.x, d.uv1.y}, c}, f{{x0, y1, 0}, {d.uv0.x, d.uv1.y}, c};
        flatVerts_.insert(flatVerts_.end(), {a, b, e, a, e, f});
    }
    // The last batch has no successor to flush it.
    flushFlat(batchTex, GL_TRIANGLES);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- read-back

bool GlRenderer::readPixels(std::vector<uint8_t>& out, int& width, int& height) {
    // Returns false, with the outputs untouched, until a frame has been drawn at the current
    // target size.
    if (!haveFrame_) return false;
    width = targetW_;
    height = targetH_;
    out.resize(static_cast<size_t>(width) * height * 4);
    // Reads the off-screen frame and not the window, whose contents are undefined after a swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top.
    const size_t stride = static_cast<size_t>(width) * 4;
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 change places, then 1 and
    // 3, while the middle row stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(out.begin() + static_cast<ptrdiff_t>(y * stride),
                         out.begin() + static_cast<ptrdiff_t>((y + 1) * stride),
                         out.begin() + static_cast<ptrdiff_t>((height - 1 - y) * stride));
    // The frame is opaque whatever blending left in alpha.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return true;
}

// Writes the last drawn frame as a PNG. Returns false and logs the reason if there is no frame yet
// or the file cannot be written.
bool GlRenderer::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        log::errorf("no frame drawn yet: screenshot '{}' not written", path);
        return false;
    }
    // The last argument is the length of a row in bytes: four per pixel with no padding.
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        log::errorf("screenshot '{}' could not be written", path);
        return false;
    }
    log::infof("screenshot {}x{} written to '{}'", w, h, path);
    return true;
}

}  // namespace

// Returns null with the reason in `error` if the window or the shaders fail. The half-built
// renderer is then destroyed on return, and its destructor closes the window if it had been
// opened.
std::shared_ptr<Renderer> createGlRenderer(int width, int height, std::string& error, bool hiddenWindow) {
    auto r = std::make_shared<GlRenderer>();
    if (!r->init(width, height, hiddenWindow, error)) return nullptr;
    return r;
}

}  // namespace sl
