// Cost of a rendered frame at 1280x720: ~300 lit boxes on a terrain, a sun, fog, two point
// lights and a weapon camera, plus a HUD's worth of 2-D quads. Without a display it runs on the
// SDL offscreen driver (software GL here, so figures are a CPU-side upper bound); it skips when
// no GL context can start. The culling-only case measures the CPU part without GL.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace sl
