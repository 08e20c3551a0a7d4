// [weapons] The player's rack on the shipped rig: fire modes and the shot gate, spread, the hit
// protocol by layer (enemies, loose bodies, water), both reload kinds with their timings and
// interruption, the drop rules of the carried-weapon count, and pools that do not grow.
#include "engine/core/log.h"
#include "tests/game/weapons/weapon_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace sl::test {
namespace {

using Weapons = WeaponRig;

// One row of the fire mode table. setUp changes the weapon after it is drawn, and minShots to
// maxShots is an inclusive range for the shots of all pulls together, not for each pull.
struct ModeCase {
    const char* name;
    int slot;
    std::function<void(WeaponBehavior&)> setUp;
    int pulls;  // separate trigger pulls of 0.5 s each
    int minShots, maxShots;
};

// The rows run on one rig and several draw the same rifle, so each row has to leave the weapon as
// the next one expects it. In the last row two pulls of a three-shot burst must give exactly 6.
TEST_F(Weapons, FireModesDecideHowManyShotsATriggerPullGives) {
    const ModeCase cases[] = {
        {"automatic keeps firing at its rate", kRifle, [](WeaponBehavior&) {}, 1, 4, 6},
        {"semi-automatic fires once per pull", kPistol, [](WeaponBehavior&) {}, 1, 1, 1},
        {"semi-automatic needs a release", kPistol, [](WeaponBehavior&) {}, 3, 3, 3},
        {"a burst fires exactly its count", kRifle,
         [](WeaponBehavior& w) {
             w.burstFire = true;
             w.burstShots = 3;
         },
         1, 3, 3},
        {"each pull starts a new burst", kRifle,
         [](WeaponBehavior& w) {
             w.burstFire = true;
             w.burstShots = 3;
         },
         2, 6, 6},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponBehavior* w = draw(c.slot);
        c.setUp(*w);
        // Shots of earlier rows have already emptied part of the rifle's magazine. Starting from a
        // full one makes the bullet count at the end of the row exact.
        w->bulletsLeft = w->bulletsPerClip;
        int shots = 0;
        for (int p = 0; p < c.pulls; ++p) {
            shots += hold(w, 0.5);
            seconds(1.0);  // past the fire rate and the string of fire
        }
        EXPECT_GE(shots, c.minShots);
        EXPECT_LE(shots, c.maxShots);
        EXPECT_EQ(w->bulletsLeft, w->bulletsPerClip - shots) << "every shot spends one bullet";
        // The next row may use the same rifle, which would still fire in bursts if the flag stayed
        // set.
        w->burstFire = false;
    }
}

TEST_F(Weapons, TheGateRefusesShotsWhileSwitchingReloadingLoweredOrNotYetReady) {
    pastLevelStart();
    WeaponBehavior* rifle = draw(kRifle);
    // Switching: the new weapon cannot fire for the 0.87 s of the switch.
    rack->startRoutine(rack->SelectWeapon(kSmg));
    WeaponBehavior* smg = weapon(kSmg);
    // The trigger stays down for the whole 0.8 s, just short of the 0.87 s switch, so a gate that
    // opened early would show as a shot.
    input->fireHold = true;
    seconds(0.8);
    EXPECT_TRUE(rack->switching || smg->shotsFired() == 0);
    EXPECT_EQ(smg->shotsFired(), 0);
    input->fireHold = false;
    seconds(1.0);
    // Not ready: a long ready period holds fire after the switch has ended.
    WeaponBehavior* pistol = weapon(kPistol);
    // The ready time has to be set before the weapon is selected. The first pull, 1.2 s after the
    // selection, falls after the switch but inside the 2 s; the second comes about 2.5 s after it,
    // when the period must be over.
    pistol->readyTime = 2.0f;
    rack->startRoutine(rack->SelectWeapon(kPistol));
    seconds(1.2);
    EXPECT_FALSE(rack->switching);
    EXPECT_EQ(hold(pistol, 0.3), 0);
    seconds(1.0);
    EXPECT_EQ(hold(pistol, 0.3), 1);
    // Reloading: a magazine weapon does not fire until the magazine is in.
    rifle = draw(kRifle);
    rifle->ammo = 60;
    // Ten rounds stay in the magazine, so the missing shots below come from the reload and not
    // from an empty gun. The 60 spare rounds give the reload something to load.
    rifle->bulletsLeft = 10;
    input->reloadPress = true;
    frames(1);
    input->reloadPress = false;
    ASSERT_TRUE(iron->reloading);
    EXPECT_EQ(hold(rifle, 0.5), 0);
    // Lowered: a weapon that is not raised never fires.
    seconds(3.0);
    rifle->canShoot = false;
    const int before = rifle->shotsFired();
    // Calling Fire directly leaves the trigger input out of it. The 3 s wait has let the reload
    // end, so the lowered weapon is what refuses the shot.
    rifle->Fire();
    EXPECT_EQ(rifle->shotsFired(), before);
}

// The bound applies to the sideways and the vertical offset separately. Aiming divides it by 3 and
// crouching takes a further quarter off, so aimed and crouched is a quarter of shotSpread.
TEST_F(Weapons, SpreadStaysInsideItsConeAndNarrowsWhenAiming) {
    WeaponBehavior* w = draw(kRifle);
    // With the recoil increase off, the bound does not depend on how many bullets were fired
    // before.
    w->useRecoilIncrease = false;
    struct {
        const char* name;
        bool zoomed, crouched;
        float bound;
    } cases[] = {
        {"hip", false, false, w->shotSpread},
        {"aimed", true, false, w->shotSpread / 3.0f},
        {"aimed and crouched", true, true, w->shotSpread / 3.0f * 0.75f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are written directly and no frame runs before the draws, so nothing can
        // recompute them in between.
        fps->zoomed = c.zoomed;
        walker->crouched = c.crouched;
        float widest = 0;
        for (int i = 0; i < 2000; ++i) {
            // In the weapon's own space the shot points along z. Because z stays 1, x and y are
            // the offsets at one unit ahead and compare directly with the bound.
            const Vec3 local = w->object().inverseTransformDirection(w->SprayDirection());
            ASSERT_NEAR(local.z, 1.0f, 1e-4f);
            ASSERT_LE(std::abs(local.x), c.bound + 1e-6f);
            ASSERT_LE(std::abs(local.y), c.bound + 1e-6f);
            widest = std::max({widest, std::abs(local.x), std::abs(local.y)});
        }
        EXPECT_GT(widest, c.bound * 0.95f) << "the draws fill the cone";
    }
}

// The first four shots keep the factor 1.2. After that the expected factor is (fired - 4 + 1) to
// the power 0.6: 5 shots give 2^0.6, about 1.52, and 6 give 3^0.6, about 1.93.
TEST_F(Weapons, SustainedFireWidensTheSpreadAfterTheFirstShots) {
    WeaponBehavior* w = draw(kRifle);
    w->useRecoilIncrease = true;
    w->shotsBeforeRecoil = 4;
    w->aimDirRecoilIncrease = 2;
    const struct {
        int fired;
        float factor;
    } cases[] = {{0, 1.2f}, {4, 1.2f}, {5, std::pow(2.0f, 0.6f)}, {6, std::pow(3.0f, 0.6f)}};
    for (auto& c : cases) {
        // Writing the counter stands in for real firing, so each row tests one exact string length
        // without spending ammunition or waiting.
        w->bulletsJustFired = c.fired;
        float widest = 0;
        for (int i = 0; i < 1000; ++i) {
            const Vec3 local = w->object().inverseTransformDirection(w->SprayDirection());
            widest = std::max(widest, std::abs(local.x));
        }
        EXPECT_LE(widest, w->shotSpread * c.factor + 1e-5f) << c.fired;
        // Together with the upper bound this pins the factor to within about 5 percent, enough to
        // tell 1.2 from 1.52.
        EXPECT_GT(widest, w->shotSpread * c.factor * 0.95f) << c.fired;
    }
}

TEST_F(Weapons, AHitOnTheEnemyLayerCallsTheEnemyWithDamageDirectionAndCameraPosition) {
    WeaponBehavior* w = draw(kRifle);
    // Without spread the ray follows the weapon's forward axis exactly, which the direction check
    // below relies on.
    w->shotSpread = 0;
    CharacterDamage* target = enemy(6.0f);
    // The hold is short enough for the automatic rifle to fire once, so the damage is subtracted a
    // single time.
    EXPECT_EQ(hold(w, 0.02), 1);
    EXPECT_FLOAT_EQ(target->hitPoints, 1000.0f - float(w->damage));
    const Vec3 expectedDir = w->object().transformDirection(Vec3(0, 0, 1));
    EXPECT_NEAR(glm::length(target->attackDir2 - expectedDir), 0.0f, 1e-4f);
    // The camera is read after the hold has run further frames, so its position is compared more
    // loosely than the direction.
    EXPECT_NEAR(glm::length(target->attackerPos2 - cam->position()), 0.0f, 0.05f);
    EXPECT_EQ(w->shotsHit(), 1);
}

TEST_F(Weapons, AShotgunShotIsEightRaysForOneBulletAndOneBloodBurst) {
    WeaponBehavior* w = draw(kShotgun);
    CharacterDamage* target = enemy(3.0f);
    ASSERT_EQ(w->projectileCount, 8);
    const int loaded = w->bulletsLeft;
    EXPECT_EQ(hold(w, 0.02), 1);
    EXPECT_EQ(w->bulletsLeft, loaded - 1);
    // All eight rays have to land for this sum, which is why the target stands only 3 units away.
    EXPECT_FLOAT_EQ(target->hitPoints, 1000.0f - 8.0f * float(w->damage));
    EXPECT_EQ(w->hitCount, 8);
    ObjectPool* blood = ObjectPool::forTemplate(engine, loadTemplate("templates/fx/impact_flesh.json"), 12);
    EXPECT_EQ(blood->inUse(), 1) << "one impact effect per shot on flesh";
}

TEST_F(Weapons, ALooseBodyIsPushedAlongTheShot) {
    WeaponBehavior* w = draw(kRifle);
    w->shotSpread = 0;
    Object* crate = box("Crate", cam->position() + Vec3(0, 0, 5), {0.5f, 0.5f, 0.5f});
    Body* rb = crate->addComponent<Body>();
    rb->mass = 2.0f;
    // The crate was just placed, so its collider is brought up to date in the physics world before
    // the shot is cast.
    physics.syncTransforms();
    hold(w, 0.02);
    frames(2);
    EXPECT_GT(rb->velocity().z, 0.1f);
}

TEST_F(Weapons, AShotIntoWaterContinuesBelowTheSurfaceWithoutLayer18) {
    WeaponBehavior* w = draw(kRifle);
    w->shotSpread = 0;
    // Along the shot lie the water at 2 units, the layer 18 volume at 3.5 and the enemy at 6, so
    // the ray meets both before the target. The enemy helper syncs the transforms, which covers
    // these two boxes as well.
    box("Water", cam->position() + Vec3(0, 0, 2), {6, 6, 0.1f}, 4, "Water");
    box("UnderwaterVolume", cam->position() + Vec3(0, 0, 3.5f), {6, 6, 0.5f}, 18);
    CharacterDamage* target = enemy(6.0f);
    hold(w, 0.02);
    // The full damage arrives: passing through the water costs nothing.
    EXPECT_FLOAT_EQ(target->hitPoints, 1000.0f - float(w->damage));
}

// One magazine reload: rounds loaded and spare before and after it, and the log lines that must
// appear.
struct ReloadCase {
    const char* name;
    int loaded, spare;
    int loadedAfter, spareAfter;
    std::vector<std::string> lines;
};

TEST_F(Weapons, AMagazineReloadTakesItsTimeAndWhatIsLeft) {
    pastLevelStart();
    WeaponBehavior* w = draw(kRifle);
    w->reloadTime = 1.75f;
    // The magazine holds 30. With 5 loaded and 100 spare it takes 25 and leaves 75; with 10 spare
    // it takes them all and ends at 15 and 0.
    const ReloadCase cases[] = {
        {"enough spare", 5, 100, 30, 75, {"Reloaded 0", "25", "Reloaded 1"}},
        {"too little spare", 5, 10, 15, 0, {"Reloaded 1"}},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        w->bulletsLeft = c.loaded;
        w->ammo = c.spare;
        // The capture starts before the button press and lives for one row, so lines logged by the
        // previous reload cannot satisfy this one.
        log::Capture logs;
        input->reloadPress = true;
        frames(1);
        input->reloadPress = false;
        // One frame plus 1.7 s is still short of the 1.75 s reload time; the further 0.1 s carries
        // it past.
        seconds(1.7);
        EXPECT_EQ(w->bulletsLeft, c.loaded) << "nothing goes in before the reload time";
        seconds(0.1);
        EXPECT_EQ(w->bulletsLeft, c.loadedAfter);
        EXPECT_EQ(w->ammo, c.spareAfter);
        EXPECT_FALSE(iron->reloading);
        for (const std::string& l : c.lines) EXPECT_TRUE(logs.contains(l)) << l;
        // A single expected line marks the row with too little spare, where "Reloaded 0" must not
        // be logged.
        if (c.lines.size() == 1) {
            EXPECT_FALSE(logs.contains("Reloaded 0"));
        }
        seconds(3.0);  // the controller's reload flag times out
    }
}

// The magazine goes from 2 to 3 at the press, then to 4, 5 and 6 at steps of 1.75 s, so four
// shells leave the spare count at 10 - 4 = 6. The waits add up to 5.3 s, just past the third step
// at about 5.25 s.
TEST_F(Weapons, AStepReloadLoadsOneAtOnceThenOneAStepAndHoldsFireAfterTheLast) {
    pastLevelStart();
    WeaponBehavior* w = draw(kShotgun);
    w->bulletsPerClip = 6;
    w->bulletsToReload = 1;
    w->reloadTime = 1.75f;
    w->reloadLastTime = 1.2f;
    w->bulletsLeft = 2;
    w->ammo = 10;
    input->reloadPress = true;
    frames(1);
    input->reloadPress = false;
    EXPECT_EQ(w->bulletsLeft, 3) << "the first shell goes in at once";
    seconds(1.8);
    EXPECT_EQ(w->bulletsLeft, 4);
    seconds(1.75);
    EXPECT_EQ(w->bulletsLeft, 5);
    seconds(1.75);
    EXPECT_EQ(w->bulletsLeft, 6);
    EXPECT_EQ(w->ammo, 6);
    // The pump is closed about 1.2 s after the last shell, near 6.45 s. This pull ends around 5.8
    // s and is refused; the next starts near 6.8 s and fires.
    EXPECT_EQ(hold(w, 0.5), 0) << "the closing pump holds fire for its time";
    seconds(1.0);
    EXPECT_EQ(hold(w, 0.1), 1);
}

TEST_F(Weapons, HoldingTheTriggerInterruptsAStepReloadOnceTwoShellsAreIn) {
    pastLevelStart();
    WeaponBehavior* w = draw(kShotgun);
    w->reloadTime = 1.75f;
    w->bulletsLeft = 0;
    w->ammo = 10;
    input->reloadPress = true;
    frames(1);
    input->reloadPress = false;
    input->fireHold = true;  // held through the reload: the pull is spent on the refused shot
    seconds(1.7);
    // One shell is already in at this point, so the reload is what holds the shot back.
    EXPECT_EQ(w->shotsFired(), 0);
    EXPECT_TRUE(iron->reloading);
    seconds(0.1);  // the second shell is in: the reload gives way to the trigger
    EXPECT_FALSE(iron->reloading);
    EXPECT_EQ(w->bulletsLeft, 2);
    // The held pull no longer counts, so the trigger has to be let go before a new pull can fire.
    input->fireHold = false;
    frames(1);
    seconds(1.0);
    EXPECT_FALSE(iron->reloading) << "nothing more is loaded";
    EXPECT_EQ(w->bulletsLeft, 2);
    EXPECT_EQ(hold(w, 0.1), 1);
    EXPECT_EQ(w->bulletsLeft, 1);
}

TEST_F(Weapons, DropsFollowTheCountOfCarriedWeapons) {
    pastLevelStart();
    draw(kRifle);
    // The backup pistol and the knife do not count; rifle, SMG, shotgun and sniper do.
    EXPECT_EQ(rack->totalWeapons, 4);
    // The count and haveWeapon change at once, while the switch to another weapon waits for later
    // frames. From slot 1 it passes over the uncounted pistol in slot 2 and ends at the SMG in
    // slot 3.
    rack->DropWeapon(kRifle);
    EXPECT_EQ(rack->totalWeapons, 3);
    EXPECT_FALSE(weapon(kRifle)->haveWeapon);
    EXPECT_TRUE(rack->dropWeapon) << "the next frame picks the next counted weapon";
    seconds(1.2);
    EXPECT_EQ(rack->currentWeapon, kSmg);

    struct {
        const char* name;
        float hp;
        int expected;
    } lastGun[] = {{"healthy: the backup pistol", 50.0f, kPistol}, {"at 1.0: empty hands", 1.0f, kHands}};
    for (auto& c : lastGun) {
        SCOPED_TRACE(c.name);
        // Each row drops the SMG, so it has to be given back here. Setting haveWeapon does not
        // itself renew the total, hence the explicit update that follows.
        for (int s = kRifle; s <= kSniper; ++s) weapon(s)->haveWeapon = s == kSmg || s == kPistol;
        rack->UpdateTotalWeapons();
        ASSERT_EQ(rack->totalWeapons, 1);
        draw(kSmg);
        // The hit points are set after the draw and just before the drop, since they decide
        // between the backup pistol and empty hands.
        fps->hitPoints = c.hp;
        rack->DropWeapon(kSmg);
        seconds(1.2);
        EXPECT_EQ(rack->currentWeapon, c.expected);
        fps->hitPoints = 100;
    }
}

TEST_F(Weapons, AtDeathTheHeldWeaponIsThrownOnceEvenIfItCannotBeDropped) {
    pastLevelStart();
    WeaponBehavior* pistol = draw(kPistol);
    ASSERT_FALSE(pistol->droppable) << "the backup weapon";
    fps->invulnerable = false;
    // No damage call is made: the running frames find the player dead from the hit points, and 0.5
    // is already low enough.
    fps->hitPoints = 0.5f;
    seconds(0.2);
    EXPECT_TRUE(rack->deadDropped);
    EXPECT_FALSE(pistol->haveWeapon);
    seconds(1.2);
    EXPECT_EQ(rack->currentWeapon, kHands);
    weapon(kRifle)->haveWeapon = true;
    // The total is read after the switch to empty hands has ended, so a change in it can only come
    // from the frames that follow.
    const int total = rack->totalWeapons;
    seconds(1.0);
    EXPECT_EQ(rack->totalWeapons, total) << "later frames throw nothing more";
}

TEST_F(Weapons, PoolsHoldTheirSizeOverTenThousandShots) {
    WeaponBehavior* w = draw(kRifle);
    w->fireRate = 0;
    // The magazine is larger than the 10000 shots needed, so no reload breaks the string of fire.
    w->bulletsPerClip = w->bulletsLeft = 20000;
    // At 4 units a spread of 0.05 moves a hit by at most about 0.2, so the shots stay well on the
    // 20 unit wall.
    w->shotSpread = 0.05f;
    w->useRecoilIncrease = false;  // a 20000-round string would otherwise spray everywhere
    wall(4.0f);
    physics.syncTransforms();
    input->fireHold = true;
    until([&] { return w->shotsFired() >= 1000; }, 100.0);
    // Objects made during the first 1000 shots are left out of the comparison; the next 9000 must
    // add none.
    const size_t objectsAfterWarmUp = engine.objectCount();
    until([&] { return w->shotsFired() >= 10000; }, 400.0);
    input->fireHold = false;
    ASSERT_GE(w->shotsFired(), 10000);
    EXPECT_EQ(engine.objectCount(), objectsAfterWarmUp) << "no object is made per shot";
    WeaponEffects* fx = w->WeaponEffectsComponent.get();
    ASSERT_NE(fx, nullptr);
    // The wall carries the tag "Stone", so its marks come from the stone list.
    ObjectPool* marks = ObjectPool::forTemplate(engine, fx->stoneMarks[0], fx->markPoolSize);
    EXPECT_EQ(marks->size(), fx->markPoolSize);
    EXPECT_EQ(marks->inUse(), fx->markPoolSize) << "the oldest marks are taken back";
    EXPECT_EQ(marks->remade(), 0);
    ObjectPool* shells = ObjectPool::forTemplate(engine, w->shellPrefabRB, 24);
    EXPECT_EQ(shells->size(), 24);
}

TEST_F(Weapons, TheContentCheckReportsARackWithoutSlotsAndSurfacesWithoutSoundsOrMarks) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sl-weapons-content";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "templates");
    // The template covers three cases: defaultImpactSounds is present but empty, weaponOrder and
    // metalMarks are absent, and dirtMarks has an entry and so must not be reported.
    std::ofstream(dir / "templates/rack.json") << R"({"name": "Weapons", "components": [
        {"type": "PlayerWeapons"},
        {"type": "WeaponEffects", "dirtMarks": ["templates/rack.json"], "defaultImpactSounds": []}]})";
    std::vector<std::string> problems;
    EXPECT_FALSE(checkContent(dir.string(), problems));
    // The text and the template's path must stand in the same problem, so a report about another
    // template does not count.
    auto reported = [&](const std::string& what) {
        for (const std::string& p : problems)
            if (p.find(what) != std::string::npos && p.find("templates/rack.json") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("component 'PlayerWeapons': field 'weaponOrder'"));
    EXPECT_TRUE(reported("field 'defaultImpactSounds': no hit sound"));
    EXPECT_TRUE(reported("field 'metalMarks': no bullet mark"));
    EXPECT_FALSE(reported("field 'dirtMarks'"));
    std::filesystem::remove_all(dir);
    setAssetsDir(SL_ASSETS_DIR);
}

}  // namespace
}  // namespace sl::test
