// [mission][player] World re-centring: past the threshold every top-level object but layer 14
// moves back by the player's ground offset in the same frame, bodies and queries included.
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/player/WorldRecenter.h"
#include "tests/game/mission/mission_fixture.h"

namespace sl::mission_test {
namespace {

class WorldRecenterTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        world = &installPhysics(engine);
        Object* floor = obj("Floor");
        floor->setPosition({700, -0.5f, 0});
        floor->addComponent<BoxCollider>()->setSize({200, 1, 200});
        crate = obj("Crate");
        crate->setPosition({705, 0.5f, 3});
        crate->addComponent<BoxCollider>();
        crateBody = crate->addComponent<Body>();
        fixedMarker = obj("Beacon");
        fixedMarker->setLayer(WorldRecenter::kFixedLayer);
        fixedMarker->setPosition({690, 4, 0});
        player = obj("Player");
        player->setPosition({10, 3, 0});
        recenter = player->addComponent<WorldRecenter>();
        run(1);  // the crate settles on the floor
    }
    PhysicsWorld* world = nullptr;
    Object *crate = nullptr, *fixedMarker = nullptr, *player = nullptr;
    Body* crateBody = nullptr;
    WorldRecenter* recenter = nullptr;
};

TEST_F(WorldRecenterTest, PastTheThresholdTheWorldMovesBackAndKeepsEverythingWhereItWasToThePlayer) {
    player->setPosition({700.1f, 3, 0});
    const Vec3 crateFromPlayer = crate->position() - player->position();
    frames(1);
    EXPECT_EQ(recenter->recentreCount(), 1);
    EXPECT_NEAR(player->position().x, 0, 1e-3f);
    EXPECT_EQ(player->position().y, 3.0f);  // heights never change
    EXPECT_NEAR(player->position().z, 0, 1e-3f);
    EXPECT_NEAR(recenter->worldRecenterTime, engine.time().time, 1e-6);
    Vec3 nowFromPlayer = crate->position() - player->position();
    EXPECT_NEAR(nowFromPlayer.x, crateFromPlayer.x, 1e-2f);
    EXPECT_NEAR(nowFromPlayer.y, crateFromPlayer.y, 1e-2f);
    EXPECT_NEAR(nowFromPlayer.z, crateFromPlayer.z, 1e-2f);
    EXPECT_EQ(fixedMarker->position(), Vec3(690, 4, 0));  // layer 14 stays put

    // The bodies moved with their objects: the crate rests on the moved floor and a ray finds it
    // where it is drawn.
    run(1);
    EXPECT_NEAR(crate->position().x, 4.9f, 0.05f);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(crateBody->velocity()), 0.05f);
    auto hit = world->raycast(crate->position() + Vec3(0, 5, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, crate);
}

TEST_F(WorldRecenterTest, NothingMovesWithinTheThresholdOrWhilePaused) {
    player->setPosition({500, 3, 494});  // 703 away on the ground plane, but...
    engine.time().timeScale = 0;          // ...paused
    frames(3);
    EXPECT_EQ(recenter->recentreCount(), 0);
    engine.time().timeScale = 1;
    player->setPosition({699.9f, 300, 0});  // height does not count
    frames(1);
    EXPECT_EQ(recenter->recentreCount(), 0);
    EXPECT_EQ(player->position(), Vec3(699.9f, 300, 0));
}

TEST_F(WorldRecenterTest, AtStartThePlayersTemplateRootIsDissolved) {
    Object* rig = obj("PlayerRig");
    Object* body = obj("Body", rig);
    Object* cameraRig = obj("CameraRig", rig);
    rig->setPosition({5, 0, 5});
    body->addComponent<WorldRecenter>();
    frames(2);
    EXPECT_EQ(body->parent(), nullptr);
    EXPECT_EQ(cameraRig->parent(), nullptr);
    EXPECT_EQ(body->position(), Vec3(5, 0, 5));
    EXPECT_EQ(engine.find("PlayerRig"), nullptr);
}

}  // namespace
}  // namespace sl::mission_test
