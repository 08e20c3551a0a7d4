// [world] Barrels, mines, breakables and hanging props: the fuse, the fall-off of the blast and
// its line of sight, chains of barrels that end, the mine's two ways of going off and its guard
// after a world shift, and props that break or fall once.
#include "engine/fx/explosion.h"
#include "engine/physics/body.h"
#include "engine/render/mesh_renderer.h"
#include "game/enemies/AI.h"
#include "game/enemies/NPCAttack.h"
#include "game/player/WorldRecenter.h"
#include "game/weapons/shot_receivers.h"
#include "game/world/props/AppleFall.h"
#include "game/world/props/BreakableObject.h"
#include "game/world/props/ExplosiveObject.h"
#include "game/world/props/MineExplosion.h"
#include "tests/game/world/world_fixture.h"

#include <filesystem>
#include <fstream>

namespace sl::world_test {
namespace {

constexpr float kBarrelCentre = 0.5f;  // the barrel template is 1 unit tall, centred on its node

// Also the base of the mine tests, which add their own way of placing a mine.
class Props : public WorldMission {
protected:
    void SetUp() override {
        WorldMission::SetUp();
        mission(0);
        frames(2);
    }
    // Takes the point on the ground and lifts the node by half the barrel's height. Targets set at
    // kBarrelCentre are then level with it, and their distance is purely horizontal.
    ExplosiveObject* barrel(Vec3 at) {
        return place("explosive_barrel.json", at + Vec3(0, kBarrelCentre, 0))->getComponent<ExplosiveObject>();
    }
    // Shoots the barrel as a rifle would: through the layer table.
    static void shoot(ExplosiveObject* b, float damage) {
        shot_receivers::deliver(b->object(), damage, Vec3(0, 0, 1), Vec3(0));
    }
};

TEST_F(Props, ABarrelLightsOnTheShotThatEmptiesItAndBlowsAFifthOfASecondLater) {
    ExplosiveObject* b = barrel({0, 0, 0});
    ObjectRef kept = &b->object();
    // Five shots of 10 take the barrel from 100 to 50 without lighting it; the next one, of 60, is
    // more than what is left.
    for (int i = 0; i < 5; ++i) shoot(b, 10);
    EXPECT_FLOAT_EQ(b->hitPoints, 50);
    EXPECT_FALSE(b->detonated);
    shoot(b, 60);
    EXPECT_TRUE(b->detonated);
    seconds(0.1);
    shoot(b, 60);  // shots during the fuse change nothing but the count
    shoot(b, 60);
    EXPECT_FALSE(b->exploded());
    // Now 0.25 seconds after lighting, past the fuse of 0.2. Had the shots at 0.1 restarted the
    // fuse, it would run until 0.3 and the barrel would still be whole.
    seconds(0.15);
    EXPECT_TRUE(b->exploded());
    EXPECT_EQ(plays("explosion.wav"), 1);
    EXPECT_TRUE(kept) << "still there while its sound plays";
    // The recording that plays (packaged or stand-in) sets how long that is.
    const AudioSource* voice = b->object().getComponent<AudioSource>();
    ASSERT_TRUE(voice && voice->clip);
    const float boom = voice->clip.length();
    // Read shortly after the blast, so the time measured from here is a little less than the
    // clip's length; hence the factor of 0.75 below.
    const double lit = engine.time().time;
    // Steps one frame at a time at 60 a second and stops when the barrel goes. The limit is half
    // as long again as the clip plus a second: for a 2 second clip, 4 seconds or 240 frames.
    for (int i = 0; i < static_cast<int>((boom * 1.5f + 1) * 60) && kept; ++i) frames(1);
    EXPECT_EQ(plays("explosion.wav"), 1);
    EXPECT_FALSE(kept) << "gone once its sound has ended";
    EXPECT_GT(engine.time().time - lit, boom * 0.75) << "not before";
}

TEST_F(Props, TheBlastFallsOffWithDistanceAndStopsAtWalls) {
    struct Case {
        const char* what;
        Vec3 at;
        bool wall;
        float damage;
        bool pushed;
    };
    // The blast does 200 * (1 - distance / 7). At 3.5 that is 100; at 6.99 it is about 0.29, which
    // counts as no damage although the target is still pushed. The wall stops both damage and
    // push.
    const Case cases[] = {
        {"halfway out", {3.5f, kBarrelCentre, 0}, false, 100.0f, true},
        {"at the rim: 0.29, below 1", {0, kBarrelCentre, 6.99f}, false, 0.0f, true},
        {"behind a wall", {-3.5f, kBarrelCentre, 0}, true, 0.0f, false},
    };
    std::vector<CharacterDamage*> targets;
    for (const Case& c : cases) {
        targets.push_back(dummy(c.at, 1000, true));
        // Without gravity a target moves only if the blast pushes it, so the speed check below
        // means what it says.
        targets.back()->object().getComponent<Body>()->setUseGravity(false);
        // Half the target's position is the midpoint of the line from the barrel, so the wall
        // stands across the line of sight.
        if (c.wall) wall(c.at * 0.5f, {0.3f, 3, 3}, 10);
    }
    ExplosiveObject* b = barrel({0, 0, 0});
    // Exactly the barrel's full hit points, so one call lights it.
    b->ApplyDamage(100);
    seconds(0.25);
    ASSERT_TRUE(b->exploded());
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NEAR(1000 - targets[i]->hitPoints, cases[i].damage, 0.01f);
        const float speed = glm::length(targets[i]->object().getComponent<Body>()->velocity());
        EXPECT_EQ(speed > 0.01f, cases[i].pushed) << "speed " << speed;
    }
}

TEST_F(Props, ABarrelTwoMetresAwayTakesAbout143AndFollowsAFifthOfASecondLater) {
    ExplosiveObject* first = barrel({0, 0, 0});
    ExplosiveObject* second = barrel({2, 0, 0});
    first->ApplyDamage(100);
    seconds(0.25);
    ASSERT_TRUE(first->exploded());
    // 200 * 5 / 7 is about 142.86, more than the 100 the barrel has. Its hit points must be
    // allowed to go below zero for this difference to come out.
    EXPECT_NEAR(100 - second->hitPoints, 200.0f * (1 - 2.0f / 7.0f), 0.01f);
    EXPECT_TRUE(second->detonated);
    EXPECT_FALSE(second->exploded());
    // The second fuse starts at the first blast, at about 0.2 seconds, and ends near 0.4. The
    // checks at 0.25 and 0.45 fall on either side.
    seconds(0.2);
    EXPECT_TRUE(second->exploded());
    EXPECT_EQ(plays("explosion.wav"), 2);
}

TEST_F(Props, BarrelsThatReachEachOtherInOneStepEachBlowOnceAndTheChainEnds) {
    // A ring of twelve a metre and a half apart: every blast reaches its neighbours, and the
    // two lit by the first go off in the same step and reach each other.
    std::vector<ExplosiveObject*> ring;
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * 2 * kPi / 12;
        // Neighbours on a circle of radius 2.9, 30 degrees apart, are 2 * 2.9 * sin(15°), about
        // 1.5, from each other. The blast does about 157 there, enough to light a full barrel.
        ring.push_back(barrel({2.9f * std::cos(a), 0, 2.9f * std::sin(a)}));
    }
    ring[0]->ApplyDamage(100);
    // The farthest barrel is six neighbours away, so even one by one the chain needs about 7 * 0.2
    // = 1.4 seconds.
    seconds(3.0);
    for (ExplosiveObject* b : ring) EXPECT_TRUE(b->detonated);
    EXPECT_EQ(plays("explosion.wav"), 12) << "each barrel blows once";
}

TEST_F(Props, ABlastShowsAFireballThatSwellsAndFadesEveryTimeTheEffectIsTaken) {
    ExplosiveObject* first = barrel({0, 0, 0});
    // Twenty units away, far beyond the blast's reach of 7, so it stays unlit until the test needs
    // a second blast.
    ExplosiveObject* second = barrel({20, 0, 0});
    first->ApplyDamage(100);
    seconds(0.25);
    ExplosionFx* fx = engine.findOfType<ExplosionFx>();
    ASSERT_NE(fx, nullptr) << "the blast took the effect from the pool";
    Object* ball = fx->fireball.get();
    ASSERT_NE(ball, nullptr);
    const float early = ball->localScale().x;
    seconds(0.2);
    EXPECT_GT(ball->localScale().x, early) << "it swells";
    EXPECT_TRUE(ball->getComponent<MeshRenderer>()->visible());
    seconds(0.7);
    EXPECT_FALSE(ball->getComponent<MeshRenderer>()->visible()) << "and is gone by the end of its time";
    seconds(3.0);  // the copy has gone back to the pool
    second->ApplyDamage(100);
    seconds(0.25);
    // Counts only effects that are running and whose fireball can be seen, so copies resting in
    // the pool do not add to it.
    int playing = 0;
    for (ExplosionFx* f : engine.findAllOfType<ExplosionFx>())
        playing += f->age() >= 0 && f->fireball && f->fireball->getComponent<MeshRenderer>()->visible();
    EXPECT_EQ(playing, 1) << "a pooled copy plays again";
}

class Mines : public Props {
protected:
    MineExplosion* mine(Vec3 at) { return place("mine.json", at)->getComponent<MineExplosion>(); }
};

TEST_F(Mines, WalkedIntoTheMineBeepsAndHitsThePlayerForTwoHundredAFifthOfASecondLater) {
    rig({0, 0, -6});
    // High enough to survive the mine, so the loss can be read as an exact 1000 - 200 = 800.
    fps->maximumHitPoints = 1000;
    fps->hitPoints = 1000;
    frames(2);
    MineExplosion* m = mine({0, 0, 0});
    ObjectRef kept = &m->object();
    frames(2);
    EXPECT_NEAR(m->radius, 1.2f, 1e-4f);
    // The mine was placed while the player stood six units off. This brings him to one unit along
    // z, within the radius of 1.2.
    playerObj->getComponent<Body>()->teleport({0, 1, -1.0f}, identityQuat());
    double beepAt = -1;
    // Looks after every frame, for at most 30, so that the quarter second below is counted from
    // the beep and not from the teleport.
    for (int i = 0; i < 30 && beepAt < 0; ++i) {
        frames(1);
        if (plays("mine_beep.wav")) beepAt = engine.time().time;
    }
    ASSERT_GE(beepAt, 0) << "walking in beeps";
    EXPECT_TRUE(m->triggered);
    EXPECT_FLOAT_EQ(fps->hitPoints, 1000);
    seconds(0.25);
    EXPECT_FLOAT_EQ(fps->hitPoints, 800);
    EXPECT_EQ(plays("mine_explosion.wav"), 1);
    // The recording that plays (packaged or stand-in) sets how long the mine stays.
    ASSERT_TRUE(m->explosionFX);
    seconds(m->explosionFX.length() + 0.9);
    EXPECT_FALSE(kept) << "gone with its sound";
}

TEST_F(Mines, AShotOfOneExplodesAtOnceAndBlastsAFifthOfASecondLater) {
    MineExplosion* m = mine({0, 0, 0});
    CharacterDamage* near = dummy({1.5f, 1.0f, 0});
    frames(1);
    shot_receivers::deliver(m->object(), 1, Vec3(0, 0, 1), Vec3(0));
    // A shot skips the beep and the triggered state that walking in sets: the explosion starts at
    // once, and only the damage waits out the fifth of a second.
    EXPECT_TRUE(m->exploded()) << "sound and hidden at once";
    EXPECT_EQ(plays("mine_explosion.wav"), 1);
    EXPECT_FALSE(m->triggered);
    seconds(0.1);
    EXPECT_FLOAT_EQ(near->hitPoints, 1000);
    seconds(0.15);
    EXPECT_FLOAT_EQ(near->hitPoints, 800) << "the full damage, no fall-off";
}

TEST_F(Mines, NothingSetsAMineOffInTheThirdOfASecondAfterAWorldShift) {
    rig({0, 0, -6});
    auto* recenter = playerObj->addComponent<WorldRecenter>();
    frames(2);
    MineExplosion* m = mine({0, 0, 0});
    // A mine can have a MineExplosion on a child as well, so each one found gets the reference; a
    // part left without it would not know of the shift.
    for (MineExplosion* part : m->object().getComponentsInChildren<MineExplosion>())
        part->WorldRecenterComponent = recenter;
    frames(1);
    // Stamps the shift's time by hand instead of moving the world, so the guard is counted from
    // this moment.
    recenter->worldRecenterTime = float(engine.time().time);
    playerObj->getComponent<Body>()->teleport({0, 1, -1.0f}, identityQuat());
    // Still inside the third of a second, with the player standing where the earlier test makes
    // the mine beep.
    seconds(0.2);
    EXPECT_FALSE(m->detonated);
    EXPECT_EQ(plays("mine_beep.wav"), 0);
}

TEST_F(Props, ABreakableGoesOnTheThirdFiftyAndStaysGone) {
    Object* crate = place("breakable_crate.json", {0, 0.45f, 0});
    auto* b = crate->getComponent<BreakableObject>();
    // The crate survives 100 points of damage and goes at 150. The fourth shot checks that hitting
    // it again changes nothing.
    const float shots[] = {50, 50, 50, 50};
    const bool brokenAfter[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        shot_receivers::deliver(*crate, shots[i], Vec3(0, 0, 1), Vec3(0));
        EXPECT_EQ(b->broken, brokenAfter[i]) << "after shot " << i + 1;
    }
    // A broken prop is switched off, not destroyed: the collider and the mesh go, while the object
    // stays and can still be asked.
    EXPECT_FALSE(crate->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(crate->getComponent<MeshRenderer>()->visible());
    EXPECT_EQ(plays("break_wood.wav"), 1) << "a further hit breaks nothing more";
    EXPECT_FALSE(crate->destroyed());
}

TEST_F(Props, AnEnemyGunBreaksAPropInItsWay) {
    Object* guard = spawn(loadTemplate("templates/enemy_guard.json"), {0, 1, 0}, identityQuat());
    auto* gun = guard->getComponent<NPCAttack>();
    // No spread, so each shot follows the line to the aim point.
    gun->inaccuracy = 0;
    gun->damage = 50;
    auto* crate = place("breakable_crate.json", {0, 1.2f, 4})->getComponent<BreakableObject>();
    frames(2);
    // There is no player here, so the test writes the aim point itself: z 12 at the crate's
    // height, with the crate in between at z 4.
    gun->AIComponent->lastVisiblePlayerPosition = {0, 1.2f, 12};
    // Three shots of 50 make the 150 that breaks this crate.
    for (int i = 0; i < 3; ++i) {
        guard->send("Fire");
        frames(30);
    }
    EXPECT_TRUE(crate->broken) << "hp " << crate->hitPoints;
}

TEST_F(Props, AnAppleBumpedFallsOnceAndAShotAtItWhileFallingIsSilent) {
    Object* apple = place("hanging_apple.json", {0, 3, 0});
    Body* body = apple->getComponent<Body>();
    frames(10);
    EXPECT_NEAR(apple->position().y, 3.0f, 1e-3f) << "hangs while untouched";
    Object* ball = obj("Ball");
    ball->setPosition({0, 3, -1});
    ball->addComponent<SphereCollider>()->radius = 0.1f;
    Body* thrown = ball->addComponent<Body>();
    thrown->setUseGravity(false);
    // One unit away at speed 6, the ball arrives in about a sixth of a second. It has no gravity,
    // so it stays level with the apple.
    thrown->setVelocity({0, 0, 6});
    seconds(0.5);
    EXPECT_TRUE(body->useGravity) << "the bump switched gravity on";
    EXPECT_EQ(plays("apple_drop.wav"), 1);
    shot_receivers::deliver(*apple, 34, Vec3(0, 0, 1), Vec3(0));
    seconds(0.3);
    EXPECT_EQ(plays("apple_drop.wav"), 1);
    EXPECT_LT(apple->position().y, 2.9f);
}

}  // namespace
}  // namespace sl::world_test

namespace sl::world_test {
namespace {

// Writes three small templates to a temporary folder, runs the content check on it and looks for
// the expected file and field in the reported problems.
TEST(PropsContent, TheContentCheckReportsABlastBlindToItsOwnLayerAndARespawnerWithNothingToPlace) {
    registerEngineComponents();
    registerGameComponents();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sl-props-content";
    // Clears what an interrupted earlier run may have left, since a stray template would be
    // checked too.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "templates");
    // 2048 is bit 11 alone, so this mask lacks bit 19, the barrel's own layer. The stream is a
    // temporary that closes at the end of the statement, so the file is complete before the check
    // reads it.
    std::ofstream(dir / "templates/blind_barrel.json") << R"({"name": "Barrel", "layer": 19, "components": [
        {"type": "ExplosiveObject", "blastMask": 2048}]})";
    // 526336 is 524288 + 2048, bits 19 and 11, so the mine's own layer is covered. The trigger
    // child on layer 2 sets no mask and must not be reported for it.
    std::ofstream(dir / "templates/good_mine.json") << R"({"name": "Mine", "layer": 19, "components": [
        {"type": "MineExplosion", "blastMask": 526336}],
        "children": [{"name": "Trigger", "layer": 2, "components": [
        {"type": "MineExplosion", "isRadiusCollider": true}]}]})";
    std::ofstream(dir / "templates/empty_spawn.json") << R"({"name": "Spawn", "components": [
        {"type": "WeaponSpawn"}]})";
    std::vector<std::string> problems;
    EXPECT_FALSE(checkContent(dir.string(), problems));
    // Both texts have to be in the same message, so a complaint about the field in another file
    // does not count.
    auto reported = [&](const std::string& file, const std::string& what) {
        for (const std::string& p : problems)
            if (p.find(what) != std::string::npos && p.find(file) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("blind_barrel.json", "field 'blastMask'"));
    EXPECT_FALSE(reported("good_mine.json", "blastMask")) << "the trigger sphere's own mask does not matter";
    EXPECT_TRUE(reported("empty_spawn.json", "field 'gunPrefab'"));
    std::filesystem::remove_all(dir);
    // Points the asset folder back at the real one, so tests that run later in this process do not
    // look in the removed folder.
    setAssetsDir(SL_ASSETS_DIR);
}

}  // namespace
}  // namespace sl::world_test
