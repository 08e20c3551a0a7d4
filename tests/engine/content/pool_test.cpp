// [content][pool] a template is built once into a prototype and cloned on spawn; a pool keeps
// copies and hands them out again, recycling the oldest when it is full.
#include "engine/content/pool.h"
#include "engine/content/content.h"
#include "engine/content/template_ref.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/counting_allocator.h"

namespace sl {
namespace {

// Spawns copies of a JSON template, directly and through a pool, and checks what a copy owns, what
// it shares and when it is reused. The fixture writes two scenes and one template to a temporary
// folder, installs them in a fresh engine, enters the first scene and loads the template. The
// component below holds plain values, references into its own template and a binding, so a field
// that was shared or left pointing at the prototype shows up in a comparison. Its counters, raised
// by the lifecycle hooks, tell a reused copy from a newly built one.
class Shell : public Component {
    SL_COMPONENT(Shell)
public:
    float speed = 1;
    std::string label = "default";
    std::vector<int> marks;
    ObjectRef tip;
    Ref<Shell> self;
    std::vector<ObjectRef> parts;
    std::vector<Binding> onHit;
    ObjectRef outside;  // set at run time to an object outside the template
    int hits = 0, awakes = 0, enables = 0, disables = 0;
    static void describe(Describe<Shell>& d) {
        d.SL_FIELD(speed)
            .SL_FIELD(label)
            .SL_FIELD(marks)
            .SL_FIELD(tip)
            .SL_FIELD(self)
            .SL_FIELD(parts)
            .SL_FIELD(onHit)
            .SL_FIELD(outside);
        d.op("Hit", &Shell::Hit);
    }
    void Hit() { ++hits; }
    void awake() override { ++awakes; }
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassRegistry::get().add<Shell>();
        // The running test's name is part of the path, so tests of this fixture that run at the
        // same time in separate processes do not delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("sl-pool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left behind if it ended before TearDown.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        write("scenes/build.json", R"({"scenes": ["First", "Second"]})");
        write("scenes/First.json", R"({"scene": "First", "objects": [{"name": "Ground"}]})");
        write("scenes/Second.json", R"({"scene": "Second", "objects": [{"name": "Ground"}]})");
        // Reference paths start at the template's root: "." is the root itself and "Body/Tip" its
        // grandchild. Tip is inactive, so the tests also cover references to an object that is
        // switched off.
        write("templates/shell.json", R"({"name": "Shell", "tag": "Brass", "layer": 9,
            "components": [{"type": "Shell", "speed": 7, "label": "nine mil", "marks": [1, 2],
                            "tip": {"ref": "Body/Tip"}, "self": {"ref": "."},
                            "parts": [{"ref": "Body"}, {"ref": "Body/Tip"}],
                            "onHit": [{"target": ".", "call": "Shell.Hit"}]}],
            "children": [{"name": "Body", "position": [0, 0.5, 0], "scale": [2, 2, 2],
                          "children": [{"name": "Tip", "active": false}]}]})");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the engine and template without checking them again.
        ASSERT_TRUE(installContent(engine, dir.string(), false));
        ASSERT_TRUE(engine.switchSceneNow("First"));
        shell = loadTemplate("templates/shell.json");
        ASSERT_TRUE(shell);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read straight away. The parent folder must already exist.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    std::filesystem::path dir;
    Engine engine;
    // Declared after the engine, so it is destroyed before it.
    TemplateRef shell;
};

TEST_F(PoolTest, EachSpawnIsAnIndependentCopyWhoseReferencesPointIntoItself) {
    Object* a = spawn(shell, {1, 0, 0}, identityQuat());
    ASSERT_NE(a, nullptr);
    // The first copy is changed before the second is spawned; otherwise a write that leaked into
    // the prototype would go unnoticed.
    a->getComponent<Shell>()->outside = engine.find("Ground");
    a->getComponent<Shell>()->label = "changed";
    a->getComponent<Shell>()->marks.push_back(3);
    Object* b = spawn(shell, {2, 0, 0}, identityQuat());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);

    for (Object* o : {a, b}) {
        auto* s = o->getComponent<Shell>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(o->name(), "Shell");
        EXPECT_EQ(o->tag(), "Brass");
        EXPECT_EQ(o->layer(), 9);
        EXPECT_EQ(s->speed, 7.0f);
        EXPECT_EQ(s->awakes, 1);  // the prototype itself never wakes
        Object* body = o->findChild("Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->localPosition(), Vec3(0, 0.5f, 0));
        EXPECT_EQ(body->localScale(), Vec3(2));
        Object* tip = o->findChild("Body/Tip");
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(tip->activeSelf());
        EXPECT_EQ(s->tip.get(), tip);
        // The same "." that names the root object elsewhere yields the component here, because the
        // field is a Ref<Shell>.
        EXPECT_EQ(s->self.get(), s);
        ASSERT_EQ(s->parts.size(), 2u);
        EXPECT_EQ(s->parts[0].get(), body);
        EXPECT_EQ(s->parts[1].get(), tip);
        ASSERT_EQ(s->onHit.size(), 1u);
        s->onHit[0].invoke();
        // The loop fires a's binding first, then b's. If b's binding still aimed at a, b would
        // read 0 here.
        EXPECT_EQ(s->hits, 1);  // each copy's binding calls that copy
    }
    // What the first copy did to its own fields does not reach the next.
    EXPECT_EQ(b->getComponent<Shell>()->label, "nine mil");
    EXPECT_EQ(b->getComponent<Shell>()->marks, (std::vector<int>{1, 2}));
    EXPECT_FALSE(b->getComponent<Shell>()->outside);
    // Lookups see the copies, never the prototype.
    EXPECT_EQ(engine.findAllWithTag("Brass").size(), 2u);
}

// With room for two copies, the order of use decides every result: a is released and spawned
// again, which leaves b the oldest, and recycling b then leaves a the oldest.
TEST_F(PoolTest, ARestingCopyIsReusedAndTheOldestInUseIsRecycledWhenFull) {
    Pool pool(shell, 2);
    Object* a = pool.spawn({1, 0, 0}, identityQuat());
    Object* b = pool.spawn({2, 0, 0}, identityQuat());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(pool.inUse(), 2u);
    EXPECT_EQ(a->position(), Vec3(1, 0, 0));

    EXPECT_TRUE(pool.release(a));
    EXPECT_FALSE(pool.release(a));  // already resting
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(a->getComponent<Shell>()->disables, 1);
    Object* again = pool.spawn({3, 0, 0}, identityQuat());
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->position(), Vec3(3, 0, 0));
    EXPECT_EQ(a->getComponent<Shell>()->awakes, 1);
    // One enable from the first spawn and one from the reuse, while awakes stays at 1: state set
    // up in awake() carries over from one use to the next.
    EXPECT_EQ(a->getComponent<Shell>()->enables, 2);

    // Full: the copy in use longest (b) moves to the new place.
    Object* c = pool.spawn({4, 0, 0}, identityQuat());
    EXPECT_EQ(c, b);
    EXPECT_EQ(b->position(), Vec3(4, 0, 0));
    // Recycling a copy in use runs its onDisable first, so a component sees the same end of use as
    // with release().
    EXPECT_EQ(b->getComponent<Shell>()->disables, 1);
    EXPECT_EQ(pool.made(), 2u);
    Object* d = pool.spawn({5, 0, 0}, identityQuat());
    EXPECT_EQ(d, a);

    pool.releaseAll();
    EXPECT_EQ(pool.inUse(), 0u);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_FALSE(b->activeInHierarchy());
}

TEST_F(PoolTest, CopiesThatWentWithTheirSceneAreMadeAgain) {
    Pool pool(shell, 4);
    // Prewarmed copies are made but resting, hence three made and none in use.
    pool.prewarm(3);
    EXPECT_EQ(pool.made(), 3u);
    EXPECT_EQ(pool.inUse(), 0u);
    ASSERT_TRUE(engine.switchSceneNow("Second"));
    // The resting copies belonged to the scene that was left. The pool must stop counting them, or
    // the next spawn would hand out a destroyed object.
    EXPECT_EQ(pool.made(), 0u);
    Object* o = pool.spawn({1, 2, 3}, identityQuat());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->scene(), &engine.activeScene());
    EXPECT_EQ(o->position(), Vec3(1, 2, 3));
    EXPECT_EQ(o->getComponent<Shell>()->tip.get(), o->findChild("Body/Tip"));
}

TEST_F(PoolTest, AnEmptyTemplateOrAZeroCapacitySpawnsNothing) {
    Pool none(TemplateRef{}, 4);
    EXPECT_EQ(none.spawn({}, identityQuat()), nullptr);
    Pool zero(shell, 0);
    EXPECT_EQ(zero.spawn({}, identityQuat()), nullptr);
    EXPECT_FALSE(zero.release(nullptr));
}

// Twelve spawns from eight copies take both the resting and the recycling path in every round.
TEST_F(PoolTest, SpawningFromAWarmPoolAllocatesNothing) {
    if (!test::kCountsAllocations) GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
    Pool pool(shell, 8);
    pool.prewarm(8);
    std::vector<Object*> out;
    out.reserve(8);
    auto round = [&] {
        for (int i = 0; i < 12; ++i) out.push_back(pool.spawn(Vec3(float(i), 0, 0), identityQuat()));
        engine.frame(1.0 / 60);
        // Spawns 8 to 11 recycle the copies of spawns 0 to 3, so those four appear twice in the
        // list and their second release just returns false.
        for (Object* o : out) pool.release(o);
        out.clear();
    };
    // This round also grows the list past its reserved 8 entries to hold 12; clear() keeps that
    // capacity, so the counted rounds do not reallocate it.
    round();  // the engine's start and tick lists reach their working size
    test::AllocationCount count;
    for (int i = 0; i < 20; ++i) round();
    EXPECT_EQ(count.value(), 0);
}

}  // namespace
}  // namespace sl
