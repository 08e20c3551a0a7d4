// Cost of a rendered frame at 1280x720: ~300 lit boxes on a terrain, a sun, fog, two point
// lights and a weapon camera, plus a HUD's worth of 2-D quads. Without a display it runs on the
// SDL offscreen driver (software GL here, so figures are a CPU-side upper bound); it skips when
// no GL context can start. The culling-only case measures the CPU part without GL.
#include "engine/ads/ads.h"
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/gl.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "game/register_game.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace sl {
namespace {

void buildScene(Engine& e, Renderer& r, int boxes) {
    Object* camObj = e.createObject("Camera");
    camObj->setPosition({0, 2, -10});
    camObj->addComponent<Camera>()->farClip = 300;
    Object* weap = e.createObject("WeaponCamera");
    weap->setPosition({0, 2, -10});
    auto* wc = weap->addComponent<Camera>();
    wc->depth = 1;
    wc->clearMode = CameraClear::Depth;
    wc->cullingMask = 1 << 8;
    Object* sun = e.createObject("Sun");
    sun->setEuler({50, 30, 0});
    sun->addComponent<Light>()->lightType = LightType::Directional;
    for (int i = 0; i < 2; ++i) {
        Object* lamp = e.createObject("Lamp");
        lamp->setPosition({i * 8.0f - 4, 2, 10});
        auto* l = lamp->addComponent<Light>();
        l->intensity = 2;
        l->range = 8;
    }
    Object* ground = e.createObject("Ground");
    ground->setPosition({-100, -4, -100});  // hills stay below the boxes and the eye
    auto* g = ground->addComponent<MeshRenderer>();
    g->mesh = Mesh::terrainOf(std::make_shared<HeightField>(generateHeightField({200, 4, 200}, 65, 1, 0.02f, 4)));
    g->texture = TextureSource::noise(64, 3, {0.4f, 0.5f, 0.3f, 1}, {0.3f, 0.4f, 0.2f, 1});
    g->tiling = {20, 20};
    Random rnd(7);
    for (int i = 0; i < boxes; ++i) {
        Object* o = e.createObject("Box");
        o->setPosition({rnd.range(-60, 60), rnd.range(0.5f, 4), rnd.range(-60, 80)});
        o->setEuler({0, rnd.range(0, 360), 0});
        auto* m = o->addComponent<MeshRenderer>();
        m->mesh = Mesh::box({rnd.range(0.5f, 3), rnd.range(0.5f, 3), rnd.range(0.5f, 3)});
        m->color = {rnd.value01(), rnd.value01(), rnd.value01(), 1};
    }
    Object* gun = e.createObject("Gun");
    gun->setLayer(8);
    gun->setPosition({0.3f, 1.7f, -9.2f});
    gun->addComponent<MeshRenderer>()->mesh = Mesh::box({0.1f, 0.15f, 0.6f});
    r.lighting().fog = true;
    r.lighting().fogEnd = 150;
}

void BM_RenderFrame300Boxes(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine e;
    std::string error;
    auto r = createGlRenderer(1280, 720, error, true);
    if (!r) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    e.setService<Renderer>(r);
    e.addSystem(r.get());
    buildScene(e, *r, 300);
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) r->ui().rect({10.0f + i * 20, 10, 16, 16}, {1, 1, 1, 0.5f});
        e.frame(1.0 / 60);
    }
    state.counters["drawn"] = r->stats().meshesDrawn;
    state.counters["culled"] = r->stats().meshesCulled;
    state.counters["drawCalls"] = r->stats().drawCalls;
    e.removeSystem(r.get());
    e.removeService<Renderer>();
}
BENCHMARK(BM_RenderFrame300Boxes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CullBoxes(benchmark::State& state) {
    Engine e;
    auto& r = installRenderer(e, true);
    buildScene(e, r, static_cast<int>(state.range(0)));
    Camera* cam = r.cameras().front();
    for (auto _ : state) {
        Frustum f = Frustum::fromViewProjection(cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix());
        int visible = 0;
        for (MeshRenderer* m : r.meshes()) visible += f.intersects(m->worldBounds());
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullBoxes)->Arg(300)->Arg(2000);

// A real mission at 1280x720 on the GL renderer: the shipped "MainGame" scene with level N,
// every service of a run, at a quality level. Only the renderer's own frame is timed (the
// scene, shadows, sky and HUD, finished on the GPU, which on Mesa's software rasterizer is
// CPU time too); the rest of the engine's frame runs untimed in between.
void BM_RenderMission(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int level = static_cast<int>(state.range(0));
    const Quality quality = static_cast<Quality>(state.range(1));
    log::setLevel(log::Level::Warn);
    registerEngineComponents();
    registerGameComponents();
    Store store;
    setStore(&store);
    store.setInt("levelSelected", level);
    store.setInt("settingsDone8", 2000);
    store.setFloat("Level" + std::to_string(level) + "Time", 100000.0f);
    {
        Engine engine;
        ads::setAdsMode("none");
        installContent(engine, SL_ASSETS_DIR, false);
        ads::installAds(engine, true);
        AppOptions options;  // the services of a windowed run, as the game installs them
        options.width = 1280;
        options.height = 720;
        Services services;
        services.install(engine, options);
        Renderer& r = *Renderer::of(engine);
        if (r.isHeadless()) {
            state.SkipWithError("no GL context");
        } else if (!engine.switchSceneNow("MainGame")) {
            state.SkipWithError("MainGame did not load");
        } else {
            r.setQuality(quality);
            engine.runFrames(30, 1.0 / 60);
            // The renderer draws from the engine's late step; take it out to time it alone.
            engine.removeSystem(&r);
            for (auto _ : state) {
                state.PauseTiming();
                engine.frame(1.0 / 60);
                state.ResumeTiming();
                r.lateFrame(engine);
                glFinish();
            }
            const RenderStats& st = r.stats();
            state.counters["drawCalls"] = st.drawCalls;
            state.counters["shadowDraws"] = st.shadowDrawCalls;
            state.counters["triangles"] = static_cast<double>(st.triangles);
            state.counters["textureMB"] = static_cast<double>(st.textureBytes) / (1 << 20);
            state.counters["msaa"] = st.msaaSamples;
            state.SetLabel(std::string("level ") + std::to_string(level) + ", quality " + qualityName(quality));
            engine.addSystem(&r);
        }
        services.shutdown(engine);
    }
    setStore(nullptr);
    log::setLevel(log::Level::Info);
}
BENCHMARK(BM_RenderMission)
    ->ArgsProduct({{1, 2, 3}, {static_cast<int>(Quality::High), static_cast<int>(Quality::Low)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sl
