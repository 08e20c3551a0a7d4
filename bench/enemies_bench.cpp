// Enemies fighting: N soldiers around the player on open ground, looking, listening, running in
// and firing, with the physics, animation and audio a mission runs. Reports the cost of a frame
// and its share per soldier; compare the 10, 50 and 200 runs for the growth per doubling.
#include "engine/anim/anim_system.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/NPCAttack.h"
#include "game/player/FPSPlayer.h"
#include "game/register_game.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace sl {
namespace {

void BM_EnemiesFighting(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    log::setLevel(log::Level::Error);
    registerEngineComponents();
    registerGameComponents();
    Store store;
    setStore(&store);
    store.setInt("levelSelected", 1);
    {
        Engine engine;
        installContent(engine, SL_ASSETS_DIR, false);
        installPhysics(engine);
        installAudio(engine, true);
        installAnim(engine);
        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({300, 1, 300});

        Object* rig = spawn(loadTemplate("templates/player.json"), {0, 0, 0}, identityQuat());
        FPSPlayer* fps = rig ? rig->getComponentInChildren<FPSPlayer>() : nullptr;
        if (!fps) {
            state.SkipWithError("the player template did not build");
            return;
        }
        fps->invulnerable = true;  // the fight goes on for the whole run
        const TemplateRef soldier = loadTemplate("templates/enemy_guard.json");
        for (int i = 0; i < count; ++i) {
            // A ring 8 to 25 units out: every soldier sees the player and closes in to fire.
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            const float r = 8.0f + 17.0f * static_cast<float>(i % 7) / 6.0f;
            const Vec3 at{std::sin(a) * r, 1.0f, std::cos(a) * r};
            Object* e = spawn(soldier, at, angleAxis(a * 57.29578f + 180.0f, axis::up));
            if (!e) {
                state.SkipWithError("the soldier template did not build");
                return;
            }
            // Soldiers in a crowd shoot each other: nobody dies, so the count stays N.
            e->getComponent<CharacterDamage>()->hitPoints = 1e9f;
        }
        engine.runFrames(180, 1.0 / 60);
        int shotsBefore = 0;
        for (NPCAttack* g : engine.findAllOfType<NPCAttack>()) shotsBefore += g->shotsTotal();
        int64_t frames = 0;
        for (auto _ : state) {
            engine.frame(1.0 / 60);
            ++frames;
        }
        int shots = 0;
        for (NPCAttack* g : engine.findAllOfType<NPCAttack>()) shots += g->shotsTotal();
        state.counters["enemies"] = count;
        state.counters["shots_per_s"] =
            frames ? static_cast<double>(shots - shotsBefore) * 60.0 / static_cast<double>(frames) : 0.0;
        state.counters["us_per_enemy"] = benchmark::Counter(
            static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    setStore(nullptr);
    log::setLevel(log::Level::Info);
}
BENCHMARK(BM_EnemiesFighting)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
