// [mission][store] first-run defaults and the single live copy of GlobalGameObject.
#include "game/mission/GlobalGameObject.h"

#include "engine/core/engine.h"
#include "engine/store/store.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// The store is declared before the engine and is therefore destroyed after it. TearDown clears the
// global store pointer while both still exist, so it never points at a dead store.
struct GlobalGameObjectTest : ::testing::Test {
    Store store;  // in memory
    Engine engine;
    void SetUp() override { setStore(&store); }
    void TearDown() override { setStore(nullptr); }
    // Where a live copy already exists, the new object is destroyed while the component is being
    // added. The returned pointer may then be dead, so hold it in an ObjectRef and test that
    // before use.
    Object* make(const char* name) {
        Object* o = engine.createObject(name);
        o->addComponent<GlobalGameObject>();
        return o;
    }
};

TEST_F(GlobalGameObjectTest, AFreshStoreReceivesEveryDefaultInOneFlush) {
    make("GlobalGameObject");
    engine.frame(0.02);
    EXPECT_EQ(store.getInt("settingsDone8"), 2000);
    EXPECT_EQ(store.getInt("Level1Locked"), 0);
    for (int n = 2; n <= 10; ++n) EXPECT_EQ(store.getInt("Level" + std::to_string(n) + "Locked"), 1) << n;
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(store.getFloat("Level" + std::to_string(n) + "Time"), n <= 5 ? 65.0f : 70.0f) << n;
    EXPECT_EQ(store.getInt("coins"), 50);
    EXPECT_EQ(store.getInt("gun1Purchased"), 1);
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(store.getInt("gun" + std::to_string(n) + "Purchased"), 0);
    const int bullets[] = {60, 30, 60, 60, 30};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(store.getInt("gun" + std::to_string(n) + "bullets"), bullets[n - 1]);
    // One commit covers all the defaults, so the marker settingsDone8 cannot reach the store
    // without the values it vouches for.
    EXPECT_EQ(store.commitCount(), 1u);
    EXPECT_EQ(store.pendingWrites(), 0u);
    // Keys the game never writes read 0: level 11 is playable, gun 0 has no ammunition.
    EXPECT_EQ(store.getInt("Level11Locked"), 0);
    EXPECT_EQ(store.getInt("gun0bullets"), 0);
    EXPECT_FALSE(store.has("levelSelected"));
}

TEST_F(GlobalGameObjectTest, AStoreWithTheMarkerGetsNothingWhateverElseItLacks) {
    // Only the presence of the marker counts: 7 differs from the 2000 that the game writes and
    // still blocks the defaults.
    store.setInt("settingsDone8", 7);
    store.flush();
    make("GlobalGameObject");
    engine.frame(0.02);
    EXPECT_FALSE(store.has("coins"));
    // The single commit is the test's own flush above.
    EXPECT_EQ(store.commitCount(), 1u);
    EXPECT_EQ(store.pendingWrites(), 0u);
}

TEST_F(GlobalGameObjectTest, ALaterCopyDestroysItsWholeObjectAndWritesNothing) {
    Object* first = make("GlobalGameObject");
    engine.frame(0.02);
    uint64_t commits = store.commitCount();
    store.remove("settingsDone8");  // a second copy that ran its start would write again
    store.flush();
    ObjectRef second = make("GlobalGameObject (2)");
    // The second copy is gone before any frame runs, so its start never gets a chance to write.
    EXPECT_FALSE(second);
    engine.frame(0.02);
    EXPECT_FALSE(store.has("settingsDone8"));
    // The one extra commit is the flush that removed the marker.
    EXPECT_EQ(store.commitCount(), commits + 1);
    EXPECT_EQ(GlobalGameObject::instance.get(), first->getComponent<GlobalGameObject>());
    EXPECT_TRUE(first->scene()->persistent());
    engine.destroy(first);
    // After a frame the destroyed object is gone and the instance reference reads as empty, not as
    // a stale pointer.
    engine.frame(0.02);
    EXPECT_FALSE(GlobalGameObject::instance);
}

}  // namespace
}  // namespace sl
