// [core] object lifecycle, lookup, messages, destruction and handles.
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sl {
namespace {

// Drives an engine frame by frame and checks when component hooks run, which objects lookups and
// messages reach, and when destroyed objects and their handles go away. Recorder components append
// "label.hook" to this shared list, and tests compare it, or count entries in it, after each step.
// Since the list is global and keeps growing, a test clears it before the step it wants to
// examine. Smaller components cover a hook-free class, a child that leaves its parent during
// teardown, and a single instance per class.
std::vector<std::string> g_events;

// On an active object awake() and onEnable() run inside addComponent(), so a label assigned to the
// returned pointer comes too late for those two entries, which read "r".
class Recorder : public Component {
    SL_COMPONENT(Recorder)
public:
    std::string label = "r";
    int hits = 0;
    static void describe(Describe<Recorder>& d) {
        d.SL_FIELD(label);
        d.op("Hit", &Recorder::Hit);
        d.op("HitBy", &Recorder::HitBy);
    }
    void awake() override { g_events.push_back(label + ".awake"); }
    void onEnable() override { g_events.push_back(label + ".enable"); }
    void start() override { g_events.push_back(label + ".start"); }
    void fixedUpdate() override { g_events.push_back(label + ".fixed"); }
    void update() override { g_events.push_back(label + ".update"); }
    void lateUpdate() override { g_events.push_back(label + ".late"); }
    void onDisable() override { g_events.push_back(label + ".disable"); }
    void onDestroy() override { g_events.push_back(label + ".destroy"); }
    void Hit() { ++hits; }
    // The cast drops the fraction, so an amount of 5.0 adds 5.
    void HitBy(float amount) { hits += static_cast<int>(amount); }
};

// Steps off its parent when switched off, as a rider leaves a lift.
class StepOff : public Component {
    SL_COMPONENT(StepOff)
public:
    // Counts awake() minus onDestroy(): above 0 means a component was leaked, below 0 that one was
    // destroyed twice.
    static int alive;
    static void describe(Describe<StepOff>&) {}
    void awake() override { ++alive; }
    // Changes the hierarchy from within a hook, so the parent's list of children can shrink while
    // the parent is being torn down.
    void onDisable() override { object().setParent(nullptr); }
    void onDestroy() override { --alive; }
};
int StepOff::alive = 0;

class Idle : public Component {
    SL_COMPONENT(Idle)
public:
    static void describe(Describe<Idle>&) {}
};

class Singleton : public Component {
    SL_COMPONENT(Singleton)
public:
    // Static, so it outlives any one engine; onDestroy() has to give it up or a later claim would
    // meet a stale holder.
    static Ref<Singleton> instance;
    static void describe(Describe<Singleton>&) {}
    void awake() override { claimSingleInstance(this, instance); }
    void onDestroy() override { releaseSingleInstance(this, instance); }
};
Ref<Singleton> Singleton::instance;

class CoreTest : public ::testing::Test {
protected:
    // Clearing at the start matters because the previous test's engine destroys its objects after
    // that test's body, and their hooks may still add entries.
    void SetUp() override { g_events.clear(); }
    Engine engine;
};

TEST_F(CoreTest, LifecycleRunsInOrderAndOnlyOverriddenHooksTick) {
    Object* o = engine.createObject("A");
    auto* r = o->addComponent<Recorder>();
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.awake", "r.enable"}));
    g_events.clear();
    engine.frame(0.02);
    // start() waits for the first frame instead of running at creation. A 0.02 s frame holds
    // exactly one fixed step, which comes before update.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.start", "r.fixed", "r.update", "r.late"}));
    EXPECT_FALSE(classInfoOf<Idle>().ticksUpdate);
    EXPECT_TRUE(classInfoOf<Recorder>().ticksUpdate);

    g_events.clear();
    r->setEnabled(false);
    engine.frame(0.02);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.disable"}));

    g_events.clear();
    engine.destroy(o);
    EXPECT_TRUE(ObjectRef(o));  // deferred to the end of the step
    engine.frame(0.02);
    // The component was already disabled, so destruction adds no second "r.disable".
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.destroy"}));
}

TEST_F(CoreTest, InactiveObjectWakesOnFirstActivation) {
    Object* parent = engine.createObject("P");
    parent->setActive(false);
    Object* child = engine.createDetached("C");
    child->setParent(parent, false);
    // The child joins the scene under an inactive parent, so adding a component wakes nothing yet.
    // That is why the label set on the next line is in place for the first event.
    engine.activate(child, engine.activeScene());
    child->addComponent<Recorder>()->label = "c";
    EXPECT_TRUE(g_events.empty());
    parent->setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.awake", "c.enable"}));
    g_events.clear();
    parent->setActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.disable"}));
}

TEST_F(CoreTest, HandlesReadEmptyOnceTheObjectIsGone) {
    Object* o = engine.createObject("A");
    auto* r = o->addComponent<Recorder>();
    ObjectRef ref(o);
    Ref<Recorder> cref(r);
    engine.destroy(o);
    engine.frame(0.02);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(CoreTest, DestroyingAParentTakesItsChildrenAndFreesThem) {
    // Taken as a baseline so the test does not depend on how many objects a new engine already
    // holds.
    size_t before = engine.objectCount();
    Object* p = engine.createObject("P");
    Object* c = engine.createObject("C");
    c->setParent(p);
    c->addComponent<Recorder>()->label = "child";
    ObjectRef cref(c);
    engine.destroy(p);
    engine.frame(0.02);
    EXPECT_FALSE(cref);
    EXPECT_EQ(engine.objectCount(), before);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "child.destroy"), g_events.end());
}

TEST_F(CoreTest, AnObjectThatLeavesADyingSubtreeGoesWithTheScene) {
    {
        Engine e;
        Object* lift = e.createObject("Lift");
        Object* rider = e.createObject("Rider");
        rider->setParent(lift);
        rider->addComponent<StepOff>();
        EXPECT_EQ(StepOff::alive, 1);
    }  // the engine goes with its scene; the rider must not outlive it
    // Zero shows that onDestroy() ran exactly once for the rider, although it was no longer under
    // the lift by then.
    EXPECT_EQ(StepOff::alive, 0);
}

TEST_F(CoreTest, MessagesReachAnsweringComponentsAndUnknownNamesAreIgnored) {
    Object* root = engine.createObject("Root");
    Object* mid = engine.createObject("Mid");
    Object* leaf = engine.createObject("Leaf");
    mid->setParent(root);
    leaf->setParent(mid);
    auto* rr = root->addComponent<Recorder>();
    auto* rm = mid->addComponent<Recorder>();
    auto* rl = leaf->addComponent<Recorder>();
    leaf->addComponent<Idle>();

    EXPECT_TRUE(leaf->send("Hit"));
    EXPECT_FALSE(leaf->send("NoSuchOperation"));
    EXPECT_EQ(rl->hits, 1);
    // The sender is included: leaf goes from 1 to 2 here, and the broadcast of 5 below brings it
    // to 7.
    leaf->sendUpwards("Hit");
    EXPECT_EQ(rr->hits, 1);
    EXPECT_EQ(rm->hits, 1);
    Value dmg = 5.0f;
    root->broadcast("HitBy", Args(&dmg, 1));
    EXPECT_EQ(rl->hits, 7);
    // Inactive children do not hear a broadcast.
    leaf->setActive(false);
    root->broadcast("Hit");
    EXPECT_EQ(rl->hits, 7);
    // One from sendUpwards, five from HitBy and one from the last broadcast, which leaf missed
    // while inactive.
    EXPECT_EQ(rm->hits, 7);
}

TEST_F(CoreTest, FindingByNamePathTagAndType) {
    Object* levels = engine.createObject("Levels");
    Object* l1 = engine.createObject("Level1");
    Object* spawn = engine.createObject("SpawnPoint");
    l1->setParent(levels);
    spawn->setParent(l1);
    spawn->setTag("Respawn");
    spawn->addComponent<Recorder>();
    EXPECT_EQ(engine.find("SpawnPoint"), spawn);
    EXPECT_EQ(engine.find("Levels/Level1/SpawnPoint"), spawn);
    EXPECT_EQ(levels->findChild("Level1/SpawnPoint"), spawn);
    EXPECT_EQ(engine.findWithTag("Respawn"), spawn);
    EXPECT_EQ(engine.findOfType<Recorder>(), spawn->getComponent<Recorder>());
    EXPECT_EQ(levels->child(0), l1);
    l1->setActive(false);
    // Only the parent was switched off; the lookup skips the spawn point because an ancestor is
    // inactive.
    EXPECT_EQ(engine.find("SpawnPoint"), nullptr);             // lookups see active objects only
    EXPECT_EQ(levels->findChild("Level1/SpawnPoint"), spawn);  // child paths see all
    EXPECT_EQ(engine.findOfType<Recorder>(), nullptr);
}

TEST_F(CoreTest, TransformsComposeThroughTheHierarchy) {
    Object* p = engine.createObject("P");
    Object* c = engine.createObject("C");
    c->setParent(p);
    p->setPosition({10, 0, 0});
    p->setEuler({0, 90, 0});
    c->setLocalPosition({0, 0, 1});  // one unit ahead of the parent
    // The yaw turns the local offset (0, 0, 1) into (1, 0, 0), which is added to the parent's x of
    // 10.
    EXPECT_NEAR(c->position().x, 11.0f, 1e-4f);
    EXPECT_NEAR(c->position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(p->forward().x, 1.0f, 1e-4f);  // +90 yaw turns +Z forward to +X (right)
    Vec3 e = toEuler(fromEuler({30, 45, 10}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
    c->setParent(nullptr, true);  // keeps its world pose
    EXPECT_NEAR(c->position().x, 11.0f, 1e-4f);
}

TEST_F(CoreTest, SecondSingleInstanceDestroysItsObjectAtCreation) {
    Object* a = engine.createObject("First");
    a->addComponent<Singleton>();
    Object* b = engine.createObject("Second");
    // Taken before the component is added, since that call destroys the object and leaves b
    // dangling. The handle can still be asked afterwards.
    ObjectRef bref(b);
    b->addComponent<Singleton>();
    EXPECT_EQ(Singleton::instance.get(), a->getComponent<Singleton>());
    EXPECT_FALSE(bref);  // gone at once, not at the end of the step
    EXPECT_TRUE(a->scene()->persistent());
    engine.destroy(a);
    engine.frame(0.02);
    EXPECT_FALSE(Singleton::instance);
}

TEST_F(CoreTest, TimeScaleZeroFreezesGameTimeAndFixedStepsButNotRealTime) {
    Object* o = engine.createObject("A");
    o->addComponent<Recorder>();
    engine.frame(0.02);
    g_events.clear();
    engine.time().timeScale = 0;
    double before = engine.time().time;
    engine.runFrames(5, 0.02);
    EXPECT_EQ(engine.time().time, before);
    // One frame before the freeze and five during it: 6 x 0.02 = 0.12 s.
    EXPECT_NEAR(engine.time().realTime, 0.12, 1e-9);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.fixed"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.update"), 5);
}

TEST_F(CoreTest, LongFramesAreCappedAndStepCountFollowsTheFixedStep) {
    Object* o = engine.createObject("A");
    o->addComponent<Recorder>();
    engine.frame(0.1);  // five fixed steps
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.fixed"), 5);
    g_events.clear();
    engine.frame(10.0);  // a stall: simulated as one capped frame
    EXPECT_NEAR(engine.time().frameDelta, engine.time().maximumDelta, 1e-6);
    // Uncapped, 10 s at 0.02 s a step would run 500 steps. Sixteen means the cap lies near a third
    // of a second.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.fixed"), 16);
}

TEST_F(CoreTest, RandomIsRepeatableForASeedAndStaysInRange) {
    Random a(42), b(42);
    for (int i = 0; i < 200; ++i) {
        int x = a.rangeInt(-99, 100);
        EXPECT_EQ(x, b.rangeInt(-99, 100));
        EXPECT_GE(x, -99);
        EXPECT_LE(x, 100);
        float f = a.range(0.96f, 1.0f);
        // The result is not needed, but b must draw as often as a or the two sequences would drift
        // apart.
        b.range(0.96f, 1.0f);
        EXPECT_GE(f, 0.96f);
        EXPECT_LE(f, 1.0f);
    }
}

}  // namespace
}  // namespace sl
