// [world][volumes] Ladders, water, hazards, crushers, carriers and the dragging tool, each in a
// small physics world around the player rig.
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "game/enemies/CharacterDamage.h"
#include "game/player/VerticalBob.h"
#include "game/world/volumes/DamageZone.h"
#include "game/world/volumes/DragRigidbody.h"
#include "game/world/volumes/EdgeClimbTrigger.h"
#include "game/world/volumes/ElevatorCrushCollider.h"
#include "game/world/volumes/InstantDeathCollider.h"
#include "game/world/volumes/Ladder.h"
#include "game/world/volumes/MovingElevator.h"
#include "game/world/volumes/MovingPlatform.h"
#include "game/world/volumes/WaterZone.h"
#include "tests/game/player/player_fixture.h"

namespace sl::test {
namespace {

constexpr int kCarrier = FPSRigidBodyWalker::kCarrierLayer;
constexpr int kPropLayer = 9;

struct Volumes : ListeningPlayerWorld {
    Renderer& renderer = installRenderer(engine, /*headless=*/true);

    // A trigger box centred at `center`, carrying the volume component T.
    template <class T>
    T* volume(Vec3 center, Vec3 size) {
        Object* o = engine.createObject(T::kClassName);
        o->setPosition(center);
        auto* box = o->addComponent<BoxCollider>();
        box->setSize(size);
        box->setTrigger(true);
        return o->addComponent<T>();
    }
    // A loose box body of `mass` at `center`.
    Body* crate(Vec3 center, float mass, int layer = kPropLayer) {
        Object* o = box("Crate", center, {0.5f, 0.5f, 0.5f}, layer);
        Body* b = o->addComponent<Body>();
        b->setMass(mass);
        return b;
    }
    float hp() const { return fps->hitPoints; }
    // Looks down at a box lying 2 m ahead and presses "Move Object", keeping the button held.
    void lookDownAndGrab() {
        look->rotationY = -25;
        frames(10);
        input->movePress = true;
        input->moveHold = true;
        frames(1);
        input->movePress = false;
    }
};

TEST_F(Volumes, OnALadderTheClimbSpeedFollowsThePitchAndSteppingOffBlocksAJump) {
    struct Case {
        float pitch, vertical;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{48, 4.0f}, Case{-24, -1.0f}}) {
        SCOPED_TRACE(c.pitch);
        reset();
        floor();
        makePlayer({0, 0, 0});
        Ladder* ladder = volume<Ladder>({0, 10, 0}, {3, 20, 3});
        ladder->playClimbingAudio = false;
        settle();
        player->setPosition({0, 10, 0});  // halfway up, clear of the floor
        look->setEnabled(false);
        look->inputY = c.pitch;
        input->moveY = 1;
        frames(10);
        EXPECT_TRUE(walker->climbing);
        EXPECT_TRUE(walker->noClimbingSfx) << "a silent ladder";
        EXPECT_NEAR(body->velocity().y, c.vertical, 0.05f);
    }
    // Stepping off the side: climbing ends and the jump waits out the anti-bunny-hop time.
    input->moveY = 0;
    player->setPosition({5, 0.5f + walker->capsule->height * 0.5f, 0});
    body->setVelocity(Vec3(0));
    frames(3);
    EXPECT_FALSE(walker->climbing);
    EXPECT_FALSE(walker->noClimbingSfx);
    EXPECT_GT(walker->landStartTime, static_cast<float>(engine.time().time) - 0.25f);
}

TEST_F(Volumes, WaterMakesThePlayerSwimAndTheCameraSeeFogUntilItSurfacesInside) {
    renderer.lighting().fog = false;
    renderer.lighting().ambient = {0.5f, 0.5f, 0.5f, 1};
    floor(-4.0f);
    makePlayer({0, -4, 0});
    camera->addComponent<VerticalBob>()->playerObj = player;        // lifts the camera to eye height
    WaterZone* water = volume<WaterZone>({0, -2, 0}, {20, 4, 20});  // surface at 0
    water->underwaterFogEnabled = true;
    water->underwaterSound = clip("underwater");
    Object* sunObj = engine.createObject("Sun");
    auto* sun = sunObj->addComponent<Light>();
    sun->color = Color::white();
    water->SunlightObj = sun;
    settle();

    // Standing on the bottom, 4 deep: swimming, under, holding breath, the underwater look.
    EXPECT_TRUE(walker->inWater);
    EXPECT_TRUE(walker->swimming);
    EXPECT_TRUE(walker->belowWater);
    EXPECT_TRUE(walker->holdingBreath);
    EXPECT_TRUE(renderer.lighting().fog);
    EXPECT_FLOAT_EQ(renderer.lighting().fogEnd, 15.0f);
    EXPECT_FLOAT_EQ(renderer.lighting().ambient.g, 0.32f);
    EXPECT_FLOAT_EQ(sun->color.b, 0.4f);
    EXPECT_EQ(played("underwater"), 1u);

    // Leaving with the camera still under keeps the look; only the breath is released.
    const Vec3 outside{15, -3, 0};
    player->setPosition(outside);
    body->setVelocity(Vec3(0));
    frames(2);
    EXPECT_FALSE(walker->inWater);
    EXPECT_FALSE(walker->swimming);
    EXPECT_FALSE(walker->holdingBreath);
    EXPECT_TRUE(renderer.lighting().fog) << "only surfacing inside the volume restores it";

    // Back in and swimming up: once the camera breaks the surface the scene's own fog, light
    // and sun return.
    player->setPosition({0, -3, 0});
    frames(2);
    input->jumpHold = true;
    ASSERT_TRUE(until([&] { return camera->position().y > 0.05f; }, 6.0));
    frames(2);
    EXPECT_TRUE(walker->inWater);
    EXPECT_FALSE(walker->holdingBreath);
    EXPECT_FALSE(renderer.lighting().fog);
    EXPECT_FLOAT_EQ(renderer.lighting().ambient.g, 0.5f);
    EXPECT_FLOAT_EQ(sun->color.b, 1.0f);
}

TEST_F(Volumes, WalkingIntoWaterMakesNoSplashButFallingInDoes) {
    struct Case {
        float dropFrom;
        size_t splashes;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{3.0f, 1}}) {
        SCOPED_TRACE(c.dropFrom);
        reset();
        floor(-1.0f);
        makePlayer({-6, c.dropFrom > 0 ? c.dropFrom : -1.0f, 0});
        player->getComponent<Footsteps>()->waterLand = clip("splash");
        volume<WaterZone>({0, -0.5f, 0}, {8, 1, 8});  // knee deep, surface at 0
        if (c.dropFrom > 0) {
            player->setPosition({0, c.dropFrom + 1.0f, 0});  // above the pool: falls in
            seconds(1.5);
        } else {
            settle();
            input->moveY = 1;  // walks in along +Z from the side
            player->setPosition({0, -1.0f + 1.0f, -6});
            seconds(2.0);
        }
        EXPECT_TRUE(walker->inWater);
        EXPECT_EQ(played("splash"), c.splashes);
    }
}

TEST_F(Volumes, ADamageZoneHurtsAtItsRate) {
    struct Case {
        float damage, delay, seconds, lost;
    };
    // The first hit lands on the first step inside, then one every `delay`.
    for (const Case& c : {Case{1, 1.75f, 4.0f, 3}, Case{10, 0.5f, 1.2f, 30}}) {
        SCOPED_TRACE(c.delay);
        reset();
        floor();
        makePlayer({0, 0, 0});
        settle();
        const float before = hp();
        DamageZone* zone = volume<DamageZone>({0, 1, 0}, {4, 2, 4});
        zone->damage = c.damage;
        zone->delay = c.delay;
        seconds(c.seconds);
        EXPECT_FLOAT_EQ(before - hp(), c.lost);
    }
}

TEST_F(Volumes, APlayerAndAnEnemyInOneDamageZoneShareItsTimer) {
    floor();
    makePlayer({8, 0, 0});
    Object* enemy = box("Enemy", {1.2f, 1, 0}, {0.6f, 2, 0.6f}, 13);
    enemy->addComponent<Body>()->setKinematic(true);
    auto* soldier = enemy->addComponent<CharacterDamage>();
    soldier->hitPoints = 1000;
    settle();
    auto* zone = volume<DamageZone>({0.5f, 1, 0}, {4, 2, 4});
    zone->delay = 1.0f;
    seconds(1.5);
    EXPECT_FLOAT_EQ(soldier->hitPoints, 998.0f) << "alone in the zone, the enemy is hit at its rate";

    // The player walks in: from now on the two share the hits.
    player->setPosition({0, 1, 0});
    const float before = fps->hitPoints, enemyBefore = soldier->hitPoints;
    seconds(3.0);
    EXPECT_FLOAT_EQ((before - fps->hitPoints) + (enemyBefore - soldier->hitPoints), 3.0f)
        << "one hit a second between them, never both within one delay";
}

TEST_F(Volumes, TheCrushVolumeKillsOnceAndTheDeathVolumeRemovesWhatFallsIn) {
    floor();
    makePlayer({0, 0, 0});
    settle();
    auto* crush = volume<ElevatorCrushCollider>({0, 1, 0}, {4, 2, 4});
    crush->squishSnd = clip("squish");
    frames(3);
    EXPECT_LE(hp(), 0.0f);
    EXPECT_TRUE(crush->fxPlayed);
    EXPECT_EQ(played("squish"), 1u);
    player->setPosition({8, 1, 0});  // out, and caught a second time
    frames(3);
    player->setPosition({0, 1, 0});
    frames(3);
    EXPECT_EQ(played("squish"), 1u) << "a second crush in the same scene does nothing";

    reset();
    floor();
    makePlayer({0, 0, 0});
    settle();
    volume<InstantDeathCollider>({0, 1, 0}, {4, 2, 4});
    volume<InstantDeathCollider>({10, 1, 0}, {4, 2, 4});
    Body* thrown = crate({10, 4, 0}, 1.0f);
    const ObjectRef gone(&thrown->object());
    seconds(1.5);
    EXPECT_LE(hp(), 0.0f);
    EXPECT_EQ(gone.get(), nullptr);
    ASSERT_NE(player, nullptr);
}

TEST_F(Volumes, APlatformAndAnElevatorCarryAStandingPlayer) {
    struct Case {
        bool elevator;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.elevator ? "elevator" : "platform");
        reset();
        Object* deck = box("Deck", {0, 2.75f, 0}, {4, 0.5f, 4}, kCarrier);
        makePlayer({0, 3, 0});
        Object* a = engine.createObject("A");
        Object* b = engine.createObject("B");
        if (c.elevator) {
            b->setPosition({0, -5, 0});
            auto* e = deck->addComponent<MovingElevator>();
            e->pointB = b;
            e->speed = 0.02f;
        } else {
            a->setPosition({0, 0, -1});
            b->setPosition({0, 0, 20});
            auto* p = deck->addComponent<MovingPlatform>();
            p->pointA = a;
            p->pointB = b;
            p->speed = 0.02f;
            p->direction = 1;
        }
        settle();
        const Vec3 deckStart = deck->position();
        const Vec3 feetStart = player->position() - deckStart;
        seconds(2.0);
        const Vec3 moved = deck->position() - deckStart;
        EXPECT_GT(glm::length(moved), 1.0f) << "the carrier moves";
        const Vec3 offset = player->position() - deck->position();
        EXPECT_NEAR(offset.x, feetStart.x, 0.15f);
        EXPECT_NEAR(offset.z, feetStart.z, 0.15f);
        EXPECT_NEAR(offset.y, feetStart.y, 0.15f);
    }
}

TEST_F(Volumes, ADraggedBoxFollowsTheViewAndIsThrownAtTheSameSpeedWhenHeavy) {
    struct Case {
        float mass, speed;
    };
    // A body of mass 1 or more leaves at throwForce / 1; a lighter one gets half the impulse.
    for (const Case& c : {Case{0.25f, 14.0f}, Case{1.0f, 7.0f}, Case{3.0f, 7.0f}}) {
        SCOPED_TRACE(c.mass);
        reset();
        floor();
        makePlayer({0, 0, 0});
        auto* drag = player->addComponent<DragRigidbody>();
        drag->layersToDrag = static_cast<int>(layerBit(kPropLayer));
        Body* b = crate({0, 0.25f, 2.0f}, c.mass);
        settle();
        lookDownAndGrab();
        frames(20);
        ASSERT_TRUE(walker->holdingObject);
        ASSERT_TRUE(drag->dragState);
        EXPECT_FLOAT_EQ(b->drag, 10.0f);
        // The view swings right and comes up: the box goes with it.
        look->rotationX = 60;
        look->rotationY = 0;
        seconds(1.5);
        const Vec3 toBox = b->object().position() - camera->position();
        EXPECT_GT(glm::dot(glm::normalize(toBox), camera->forward()), 0.9f);
        input->throwHold = true;
        frames(1);
        input->throwHold = false;
        input->moveHold = false;
        EXPECT_FALSE(walker->holdingObject);
        EXPECT_FALSE(drag->dragState);
        EXPECT_FLOAT_EQ(b->drag, 0.0f) << "its own drag comes back";
        const Vec3 v = b->velocity();
        EXPECT_NEAR(glm::dot(v, camera->forward()), c.speed, c.speed * 0.2f);
    }
}

TEST_F(Volumes, ACarriedBoxPulledIntoThePlayersBodyIsDropped) {
    floor();
    makePlayer({0, 0, 0});
    auto* drag = player->addComponent<DragRigidbody>();
    // A body on a layer the player's own body collides with (light props on 9 never touch it).
    drag->layersToDrag = static_cast<int>(layerBit(kWorldLayer));
    crate({0, 0.25f, 2.0f}, 1.0f, kWorldLayer);
    settle();
    lookDownAndGrab();
    frames(10);
    ASSERT_TRUE(drag->dragState);
    // Looking straight down drags the box onto the player's own feet: the touch lets it go,
    // though the button is still held.
    look->rotationY = -85;
    ASSERT_TRUE(until([&] { return !drag->dragState; }, 2.0));
    EXPECT_TRUE(input->moveHold);
    EXPECT_FALSE(walker->holdingObject);
}

TEST_F(Volumes, WithNoDragLayersNothingIsPickedUp) {
    floor();
    makePlayer({0, 0, 0});
    auto* drag = player->addComponent<DragRigidbody>();
    crate({0, 0.25f, 2.0f}, 1.0f);
    settle();
    look->rotationY = -25;
    frames(10);
    input->movePress = true;
    input->moveHold = true;
    frames(3);
    EXPECT_FALSE(walker->holdingObject);
    EXPECT_FALSE(drag->dragState);
}

TEST_F(Volumes, ALedgeLiftsThePlayerOnceUntilSomethingPassesItsCompanion) {
    floor();
    makePlayer({0, 0, 0});
    auto* lift = volume<EdgeClimbTrigger>({0, 1, 0}, {3, 2, 3});
    auto* rearm = volume<EdgeClimbTriggerActivate>({10, 1, 0}, {3, 2, 3});
    rearm->triggerToActivate = lift->object().getComponent<BoxCollider>();
    input->moveY = 1;  // walking into the ledge
    frames(3);
    EXPECT_TRUE(walker->climbing);
    EXPECT_GT(body->velocity().y, 0.5f) << "pulled up a little more every physics step";
    ASSERT_TRUE(until([&] { return !walker->climbing; }, 3.0)) << "lifted out of the top";
    input->moveY = 0;
    EXPECT_FALSE(rearm->triggerToActivate->enabled()) << "it lifts once";
    crate({10, 3, 0}, 1.0f);  // anything at all falling through the companion arms it again
    EXPECT_TRUE(until([&] { return rearm->triggerToActivate->enabled(); }, 2.0));
}

TEST_F(Volumes, AMoverWithoutItsMarksStaysPutAndTheContentCheckNamesWhatIsMissing) {
    auto problems = [](const Component& c) {
        std::vector<std::string> out;
        c.classInfo().checkContent(c, out);
        return out;
    };
    Object* slab = box("Slab", {0, 1, 0}, {2, 0.2f, 2}, kCarrier);
    auto* platform = slab->addComponent<MovingPlatform>();
    Object* lift = box("Lift", {5, 1, 0}, {2, 0.2f, 2}, kCarrier);
    auto* elevator = lift->addComponent<MovingElevator>();
    frames(30);
    EXPECT_EQ(slab->position(), Vec3(0, 1, 0));
    EXPECT_EQ(lift->position(), Vec3(5, 1, 0));
    EXPECT_EQ(problems(*platform).size(), 2u) << "pointA and pointB";
    EXPECT_EQ(problems(*elevator).size(), 1u) << "pointB";

    // A volume whose object has no trigger can never be entered.
    Object* plain = box("NotATrigger", {0, 0, 10}, {2, 2, 2});
    EXPECT_EQ(problems(*plain->addComponent<WaterZone>()).size(), 1u);
    EXPECT_TRUE(problems(*volume<WaterZone>({0, 0, 20}, {2, 2, 2})).empty());
}

}  // namespace
}  // namespace sl::test
