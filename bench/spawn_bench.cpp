// Spawning copies of a template: a cold spawn (a new object tree every time, freed again) against
// a spawn from a pool (a resting copy placed and woken). Shots, marks and shells spawn hundreds
// of times a minute; the pool is what keeps that off the frame budget.
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/content/pool.h"
#include "engine/content/template_ref.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "game/register_game.h"

#include <benchmark/benchmark.h>

namespace sl {
namespace {

// What a kill leaves behind: a jointed body of boxes, each drawn and each with its collider.
constexpr const char* kTemplate = "templates/enemy_dead_body.json";

struct SpawnWorld {
    Engine engine;
    TemplateRef tmpl;
    SpawnWorld() {
        log::setLevel(log::Level::Warn);
        registerEngineComponents();
        registerGameComponents();
        installContent(engine, SL_ASSETS_DIR, false);
        installPhysics(engine);
        installRenderer(engine, true);
        engine.createObject("Ground");
        tmpl = loadTemplate(kTemplate);
    }
    ~SpawnWorld() { log::setLevel(log::Level::Info); }
};

void BM_SpawnCold(benchmark::State& state) {
    SpawnWorld w;
    if (!w.tmpl) return state.SkipWithError("template did not load");
    int n = 0;
    for (auto _ : state) {
        Object* o = spawn(w.tmpl, Vec3(1, 0, 2), identityQuat());
        benchmark::DoNotOptimize(o);
        w.engine.destroyImmediate(o);
        if (++n % 64 == 0) w.engine.frame(0);  // frees what was destroyed
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpawnCold)->Unit(benchmark::kMicrosecond);

// The same work through a pool: the copy released at once comes back on the next spawn.
void BM_SpawnFromPool(benchmark::State& state) {
    SpawnWorld w;
    if (!w.tmpl) return state.SkipWithError("template did not load");
    Pool pool(w.tmpl, 16);
    pool.prewarm(16);
    w.engine.frame(0);
    int n = 0;
    for (auto _ : state) {
        Object* o = pool.spawn(Vec3(1, 0, 2), identityQuat());
        benchmark::DoNotOptimize(o);
        pool.release(o);
        if (++n % 64 == 0) w.engine.frame(0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpawnFromPool)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
