// The renderer: the service that owns textures, the scene's lighting and fog, the 2-D list drawn
// over the scene, and the registry of what is drawn (mesh renderers, cameras, lights, lines).
// Two backends: the OpenGL ES 3 one behind a window, and a null one for headless runs that keeps
// texture ids and sizes and draws nothing. Both are an engine service and a System whose
// lateFrame draws the frame (scene, then the 2-D list, which is cleared afterwards).
//
// Reaching it: `Renderer::of(engine)` or `renderer()` (the current engine); null when no renderer
// is installed, so callers test it.
//
// Order within the late step: systems that fill ui() (the interface, the overlay pass) must run
// their lateFrame before the renderer: they need a priority below Renderer::kPriority.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/draw2d.h"
#include "engine/render/texture_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sl {

class Engine;
class Window;
class MeshRenderer;
class Camera;
class Light;
class LineRenderer;
class ModelRenderer;

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The scene-wide lighting and fog. Scene files set it through the RenderSettings component;
// game code may change it at run time (water changes fog and ambient, the day cycle the sun).
// Reset to these defaults when a scene unloads.
struct SceneLighting {
    Color ambient{0.35f, 0.35f, 0.38f, 1};
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;  // exponential modes
    float fogStart = 0;        // linear mode, distance from the camera
    float fogEnd = 300;
    // The sky drawn behind cameras that clear to colour: a gradient from the horizon up to the
    // zenith, a sun disc where the sun is and a band of haze. The horizon is the fog colour
    // while fog is on, so distant ground and the sky meet without an edge. Off: the camera's
    // clear colour, flat.
    bool sky = false;
    Color skyZenith{0.23f, 0.44f, 0.74f, 1};
    Color skyHorizon{0.72f, 0.80f, 0.88f, 1};
    Color groundColor{0.36f, 0.33f, 0.28f, 1};  // lights surfaces facing down (ambient)
    float sunSize = 1.2f;                       // angular radius of the disc, degrees
};

// What a quality level switches: the sun's shadow map (0: no shadows), multisampling and the
// scale of the 3-D scene's resolution (the interface always draws at full resolution).
enum class Quality : uint8_t { Low, Medium, High };
struct QualitySettings {
    int shadowMapSize = 2048;
    int msaaSamples = 4;
    float resolutionScale = 1;
};
QualitySettings qualitySettings(Quality q);
// "low", "medium", "high"; false for anything else.
bool parseQuality(const std::string& name, Quality& out);
const char* qualityName(Quality q);

// Counters of the last drawn frame, for tests and benchmarks.
struct RenderStats {
    int cameras = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int drawCalls = 0;
    int lines = 0;
    int quads2d = 0;
    int shadowDrawCalls = 0;              // part of drawCalls
    long long triangles = 0;              // scene and shadow pass
    long long textureBytes = 0;           // every live texture and render target, estimated
    int msaaSamples = 0;                  // of the scene target actually in use
    int sceneWidth = 0, sceneHeight = 0;  // pixels the 3-D scene was drawn at
};

class Renderer : public System {
public:
    static constexpr int kPriority = 1000;

    Renderer();
    ~Renderer() override;

    // The renderer installed on `engine`, or null.
    static Renderer* of(const Engine& engine);

    // --- textures (RGBA8, rows top to bottom; `rgba` may be null for an uninitialised texture) ---
    // `smooth`: bilinear filtering; false for pixel art and 1x1 colour textures.
    virtual TextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth = true) = 0;
    // Replaces the whole image (the size may change); false for an unknown id.
    virtual bool updateTexture(TextureId id, int width, int height, const uint8_t* rgba) = 0;
    virtual void destroyTexture(TextureId id) = 0;
    // Size in pixels; (0, 0) for an unknown id.
    virtual Vec2 textureSize(TextureId id) const = 0;
    // A texture from an image file (PNG, JPEG, ...) by absolute path, loaded once and shared;
    // 0 (and one log line) when it cannot be read.
    TextureId loadTexture(const std::string& path);
    // The texture for a material's source (file or generated), made once and shared; 0 for none.
    TextureId textureFor(const TextureSource& source);

    // --- the 2-D list: pixel coordinates, origin top left; drawn over every camera, then cleared ---
    DrawList2D& ui() { return ui_; }
    // The drawable size in pixels (high-DPI aware).
    virtual Vec2 screenSize() const = 0;

    // --- one-frame 3-D lines (tracers, debug): world space, cleared after the frame ---
    void drawLine(Vec3 a, Vec3 b, Color color, float width = 0.02f);

    // --- scene lighting and fog ---
    SceneLighting& lighting() { return lighting_; }
    const SceneLighting& lighting() const { return lighting_; }

    // --- frame read-back ---
    // Writes the frame just drawn to a PNG; false (and a log line) when there is none or the file
    // cannot be written.
    virtual bool saveScreenshot(const std::string& path) = 0;
    // The frame just drawn, RGBA8, rows top to bottom; false when there is none (null renderer).
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    // The window behind a GL renderer; null for the null renderer.
    virtual Window* window() { return nullptr; }
    virtual bool isHeadless() const = 0;
    const RenderStats& stats() const { return stats_; }

    // --- quality (shadows, multisampling, resolution scale); high by default ---
    void setQuality(Quality q) {
        quality_ = q;
        setQualitySettings(qualitySettings(q));
    }
    Quality quality() const { return quality_; }
    // Settings of one's own (tests, a custom level on the settings screen).
    virtual void setQualitySettings(const QualitySettings& s) { settings_ = s; }
    const QualitySettings& currentQuality() const { return settings_; }

    // --- System ---
    int priority() const override { return kPriority; }
    void lateFrame(Engine& engine) override;
    void sceneUnloading(Engine& engine, Scene& scene) override;

    // --- the registry the components keep (onEnable/onDisable) ---
    void add(MeshRenderer* m);
    void remove(MeshRenderer* m);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(LineRenderer* l);
    void remove(LineRenderer* l);
    void add(ModelRenderer* m);
    void remove(ModelRenderer* m);
    const std::vector<ModelRenderer*>& models() const { return models_; }
    const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<LineRenderer*>& lineRenderers() const { return lineRenderers_; }

    struct Line {
        Vec3 a, b;
        Color color;
        float width;
    };

protected:
    // Draws every camera in depth order, the lines and then ui(); the base clears both after.
    virtual void drawFrame(Engine& engine) = 0;

    // Subclasses call this from destroyTexture so a shared texture is made again when needed.
    void forgetShared(TextureId id);

    // Cameras that draw this frame, sorted by depth (stable: registration order breaks ties).
    // Fills `out` so a backend can reuse one vector every frame.
    void activeCamerasSorted(std::vector<Camera*>& out) const;

    DrawList2D ui_;
    std::vector<Line> lines_;
    SceneLighting lighting_;
    RenderStats stats_;
    Quality quality_ = Quality::High;
    QualitySettings settings_ = qualitySettings(Quality::High);

private:
    bool holds(const MeshRenderer* m) const;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<LineRenderer*> lineRenderers_;
    std::vector<ModelRenderer*> models_;
    std::unordered_map<std::string, TextureId> shared_;  // source key -> texture (0: failed)
};

// The renderer of the current engine, or null.
Renderer* renderer();

// Draws nothing; keeps texture ids and sizes so interface code runs and tests headless.
class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(int width = 1280, int height = 720);
    TextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth = true) override;
    bool updateTexture(TextureId id, int width, int height, const uint8_t* rgba) override;
    void destroyTexture(TextureId id) override;
    Vec2 textureSize(TextureId id) const override;
    Vec2 screenSize() const override { return size_; }
    void setScreenSize(Vec2 size) { size_ = size; }
    bool saveScreenshot(const std::string& path) override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    bool isHeadless() const override { return true; }
    size_t textureCount() const;

protected:
    void drawFrame(Engine& engine) override;

private:
    struct Tex {
        int w = 0, h = 0;
        bool live = false;
    };
    std::vector<Tex> textures_;  // index = id - 1
    Vec2 size_;
};

// Picks the backend: headless -> NullRenderer; otherwise opens a window (width x height, pixels)
// with a GL context and falls back to the null renderer, with a log line, when none can start.
// Registers the renderer as a service and a System of `engine`. Returns it (never null).
Renderer& installRenderer(Engine& engine, bool headless, int width = 1280, int height = 720);
// Removes the renderer from `engine` (systems and services); safe when none is installed.
void uninstallRenderer(Engine& engine);

// MeshRenderer, Camera, Light, LineRenderer, RenderSettings.
void registerRenderComponents();

}  // namespace sl
