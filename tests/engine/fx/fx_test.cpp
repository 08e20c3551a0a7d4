// [fx] Pools of template copies (taken, parked after their time, the oldest taken back when all
// are out, a copy lost with its parent made again), particle bursts and tracers.
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/fx/particles.h"
#include "engine/fx/pool.h"
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sl {
// Runs pools, particle bursts and a tracer in a live Engine whose clock moves only when a test
// steps it. SetUp registers the component types, writes two small templates to a temporary folder
// and makes that folder the assets root, so the relative paths given to loadTemplate resolve
// there. A test then takes copies from an ObjectPool or drives a component directly, steps
// simulated seconds and checks the state left behind.
void registerRenderComponents();
}

namespace sl::test {
namespace {

class Fx : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 50.0;
    void SetUp() override {
        registerRenderComponents();
        registerFxComponents();
        // The running test's name is part of the path, so tests run side by side in separate
        // processes do not delete each other's templates.
        dir = std::filesystem::temp_directory_path() /
              ("sl-fx-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "templates");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test loads it.
        std::ofstream(dir / "templates/mark.json")
            << R"({"name": "Mark", "components": [{"type": "MeshRenderer", "mesh": {"plane": [1, 1]}}]})";
        std::ofstream(dir / "templates/burst.json")
            << R"({"name": "Burst", "components": [{"type": "ParticleBurst", "count": 6, "speed": 3,
                   "gravity": 0, "drag": 0, "lifetime": 0.5, "color": [1, 1, 1, 1], "endColor": [1, 1, 1, 0]}]})";
        setAssetsDir(dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Adding 0.5 rounds to the nearest frame: 5.5 s is 275 frames, and a quotient just under a
    // whole number does not lose one.
    void seconds(double s) { engine.runFrames(int(s / kDt + 0.5), kDt); }

    std::filesystem::path dir;
    Engine engine;
};

TEST_F(Fx, APoolTakesParkedCopiesThenTheOldestAndParksThemAfterTheirTime) {
    ObjectPool* pool = ObjectPool::forTemplate(engine, loadTemplate("templates/mark.json"), 3);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool, ObjectPool::forTemplate(engine, loadTemplate("templates/mark.json"), 3)) << "one pool a template";
    EXPECT_EQ(pool->size(), 3);
    // Counted after the pool is filled, so its three copies are already in the baseline.
    const size_t objects = engine.objectCount();
    Object* a = pool->take(Vec3(1, 0, 0), identityQuat(), 1.0f);
    Object* b = pool->take(Vec3(2, 0, 0), identityQuat(), 5.0f);
    Object* c = pool->take(Vec3(3, 0, 0), identityQuat(), 5.0f);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->position(), Vec3(1, 0, 0));
    EXPECT_EQ(pool->inUse(), 3);
    EXPECT_EQ(pool->take(Vec3(4, 0, 0), identityQuat(), 5.0f), a) << "all out: the oldest comes back";
    EXPECT_EQ(a->position(), Vec3(4, 0, 0));
    seconds(5.5);
    EXPECT_EQ(pool->inUse(), 0);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(engine.objectCount(), objects) << "taking never makes objects";
}

TEST_F(Fx, ACopyDestroyedWithWhatItWasAttachedToIsMadeAgain) {
    ObjectPool* pool = ObjectPool::forTemplate(engine, loadTemplate("templates/mark.json"), 1);
    Object* crate = engine.createObject("Crate");
    // Ten seconds far outlasts the 0.1 s run below, so the copy is lost through its parent and not
    // parked by time.
    Object* mark = pool->take(Vec3(0), identityQuat(), 10.0f);
    mark->setParent(crate);
    engine.destroy(crate);
    seconds(0.1);
    Object* again = pool->take(Vec3(0), identityQuat(), 10.0f);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->destroyed());
    EXPECT_EQ(pool->remade(), 1);
    EXPECT_EQ(pool->size(), 1);
}

TEST_F(Fx, ABurstThrowsItsParticlesOutAndFadesThemAway) {
    ObjectPool* pool = ObjectPool::forTemplate(engine, loadTemplate("templates/burst.json"), 2);
    Object* o = pool->take(Vec3(0, 1, 0), identityQuat(), 1.0f);
    auto* burst = o->getComponent<ParticleBurst>();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->alive(), 6) << "taking a pooled burst plays it";
    // Without gravity or drag, speed 3 covers 0.6 in 0.2 s. Straight up from y = 1 that is 1.6,
    // and the bound of 1.2 leaves room for slanted directions.
    seconds(0.2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(burst->particlePosition(i).y, 1.2f) << "out along the surface normal (up)";
        EXPECT_LT(burst->particleAlpha(i), 1.0f);
        EXPECT_GT(burst->particleAlpha(i), 0.0f);
    }
    // Now 0.6 s in: past the particles' 0.5 s lifetime but short of the copy's 1 s, so the
    // particles have ended by themselves.
    seconds(0.4);
    EXPECT_EQ(burst->alive(), 0);
    for (Object* p : o->children()) EXPECT_FALSE(p->getComponent<MeshRenderer>()->shown);
    Object* second = pool->take(Vec3(0), identityQuat(), 1.0f);
    EXPECT_EQ(second->getComponent<ParticleBurst>()->alive(), 6);
}

TEST_F(Fx, ATracerFliesToItsEndAndHides) {
    Object* o = engine.createObject("Tracer");
    auto* r = o->addComponent<MeshRenderer>();
    auto* t = o->addComponent<Tracer>();
    t->speed = 100;
    t->fly(Vec3(0), Vec3(0, 0, 10));
    EXPECT_TRUE(t->flying());
    EXPECT_TRUE(r->shown);
    // Three frames at 100 per second put the head near 6 of the 10 units.
    seconds(0.06);
    EXPECT_GT(t->head().z, 4.0f);
    EXPECT_LT(t->head().z, 10.0f);
    seconds(0.1);
    EXPECT_FALSE(t->flying());
    EXPECT_FALSE(r->shown);
}

}  // namespace
}  // namespace sl::test
