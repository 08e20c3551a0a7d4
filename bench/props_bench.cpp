// The cost of one barrel's blast reaching N soldiers standing around it (/N): the overlap
// query, a line of sight to each, the damage through the layer table and the push of each
// soldier's body. Barrels go off rarely, but a chain sets off several in a few steps.
#include "engine/app/services.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/enemies/CharacterDamage.h"
#include "game/register_game.h"
#include "game/world/props/blast.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace sl {
namespace {

void BM_BarrelBlast(benchmark::State& state) {
    log::setLevel(log::Level::Warn);
    registerEngineComponents();
    registerGameComponents();
    Engine engine;
    PhysicsWorld& world = installPhysics(engine);
    Object* barrel = engine.createObject("Barrel");
    barrel->setLayer(blast::kPropLayer);
    barrel->addComponent<BoxCollider>()->setSize({0.64f, 1.0f, 0.64f});
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 6.2831853f / float(n);
        Object* o = engine.createObject("Soldier");
        o->setLayer(blast::kEnemyLayer);
        o->setPosition({4.0f * std::cos(a), 0, 4.0f * std::sin(a)});
        o->addComponent<CapsuleCollider>()->setSize(0.4f, 1.0f);
        Body* b = o->addComponent<Body>();
        b->setUseGravity(false);
        o->addComponent<CharacterDamage>()->hitPoints = 1e12f;
    }
    world.syncTransforms();
    blast::Pass p;
    p.self = barrel;
    p.own = barrel->getComponent<Collider>();
    p.reach = p.pushRadius = 7.0f;
    p.force = 15.0f;
    p.mask = layerBit(blast::kPropLayer) | layerBit(blast::kEnemyLayer);
    p.damageAt = [](float d) { return 200.0f * std::max(0.0f, 1.0f - d / 7.0f); };
    for (auto _ : state) blast::run(engine, p);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BarrelBlast)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
