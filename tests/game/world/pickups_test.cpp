// [world] The pickups: each kind's success and refusal with its sounds, pickups that stay in
// the world, a full rack making room, and the respawner's timing.
#include "game/player/CameraKick.h"
#include "game/world/pickups/AmmoPickup.h"
#include "game/world/pickups/FoodPickup.h"
#include "game/world/pickups/HealthPickup.h"
#include "game/world/pickups/WeaponPickup.h"
#include "game/world/pickups/WeaponSpawn.h"
#include "tests/game/world/world_fixture.h"

namespace sl::world_test {
namespace {

// Every test starts from the same rack: ten slots, numbered by index, with the fixture's rifle in
// slot 1 as the current weapon. Tests then change flags on single slots and use a pickup through
// its own PickUpItem().
class Pickups : public WorldMission {
protected:
    void SetUp() override {
        WorldMission::SetUp();
        mission(0);
        rig({0, 0, -5});
        // The result is used unchecked, so rig() has to come first and leave a CameraKick in the
        // scene.
        CameraKick* kick = engine.findOfType<CameraKick>();
        kick->object().setTag("MainCamera");
        kick->weaponObj = &rack->object();
        // The empty hands in slot 0, the fixture's rifle in 1, then guns that are not carried.
        Object* hands = &rack->object();
        rack->weaponOrder.push_back(obj("Hands", hands));
        auto* h = rack->weaponOrder.back()->addComponent<WeaponBehavior>();
        // The hands neither drop nor count, so with slots 1 to 8 carried the total is 8, not 9.
        h->droppable = false;
        h->addsToTotalWeaps = false;
        rack->weaponOrder.push_back(&gun->object());
        for (int i = 2; i < 10; ++i) {
            rack->weaponOrder.push_back(obj("Gun" + std::to_string(i), hands));
            rack->weaponOrder.back()->addComponent<WeaponBehavior>()->haveWeapon = false;
        }
        // Number and index are kept equal, so a pickup whose weaponNumber is 9 refers to slot(9).
        for (int i = 0; i < 10; ++i) slot(i)->weaponNumber = i;
        rack->currentWeapon = 1;
        rack->CurrentWeaponBehaviorComponent = gun;
        // The total is worked out from the slots' flags, so this follows the loop above. A test
        // that changes haveWeapon calls it again before relying on the count.
        rack->UpdateTotalWeapons();
        frames(2);
    }
    // There is no bounds check: i must be 0 to 9, and SetUp has to have filled the rack.
    WeaponBehavior* slot(int i) { return rack->weaponOrder[size_t(i)]->getComponent<WeaponBehavior>(); }
    template <class T>
    T* pickup(const std::string& templ) {
        Object* o = place("pickups/" + templ, {0, 0.2f, 0});
        // A frame passes before the caller gets the component. Tests that then change weaponNumber
        // call start() again, so that the pickup works with the new number.
        frames(1);
        return o->getComponent<T>();
    }
};

TEST_F(Pickups, AmmoFillsTheSpareUpToTheMaximumAndIsRefusedWhenFull) {
    struct Case {
        int spare;
        int after;
        bool taken;
    };
    // The two cases sit on either side of the limit: 998 + 1 reaches 999 and is taken, while 999
    // has no room left and is refused.
    for (const Case c : {Case{998, 999, true}, Case{999, 999, false}}) {
        SCOPED_TRACE(c.spare);
        gun->ammo = c.spare;
        gun->bulletsLeft = 7;
        auto* p = pickup<AmmoPickup>("ammo_rifle.json");
        p->ammoToAdd = 1;
        // The reference turns false once the object is destroyed, which is how the test sees
        // whether the pickup was used up. After a successful use p must not be touched.
        ObjectRef kept = &p->object();
        // Sound counts add up over the cases, so each case compares against the counts it started
        // with.
        const int ok = plays("pickup.wav"), full = plays("pickup_full.wav");
        p->PickUpItem();
        frames(1);
        EXPECT_EQ(gun->ammo, c.after);
        EXPECT_EQ(gun->bulletsLeft, 7) << "never into the loaded magazine";
        EXPECT_EQ(bool(kept), !c.taken);
        EXPECT_EQ(plays("pickup.wav") - ok, c.taken ? 1 : 0);
        EXPECT_EQ(plays("pickup_full.wav") - full, c.taken ? 0 : 1);
        // A refused pickup still lies there, so it is cleared away before the next case places its
        // own at the same point.
        if (kept) engine.destroy(kept.get());
    }
}

TEST_F(Pickups, AnAmmoPickupForAWeaponTheRackHasNotDoesNothing) {
    auto* p = pickup<AmmoPickup>("ammo_rifle.json");
    // The slots are numbered 0 to 9, so 42 matches none of them.
    p->weaponNumber = 42;
    p->start();
    // Counting every started sound, not one clip, also catches a refusal sound.
    const size_t before = audio->starts().size();
    p->PickUpItem();
    EXPECT_EQ(audio->starts().size(), before);
}

TEST_F(Pickups, ACarriedGunGivesAMagazineAndAKnifeOrARackIsRefused) {
    struct Case {
        const char* what;
        bool melee;
        bool removeOnUse;
        int after;
        bool taken;
    };
    // The rifle starts with 90 spare rounds and a magazine of 30, so a successful use gives 90 +
    // 30 = 120. The other two leave 90, although that is well below the maximum of 999.
    const Case cases[] = {{"carried rifle", false, true, 120, true},
                          {"carried knife", true, true, 90, false},
                          {"a rack below the maximum", false, false, 90, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gun->ammo = 90;
        gun->bulletsPerClip = 30;
        // A swing delay above zero is what makes the carried weapon a knife here; the slot stays
        // the same.
        gun->meleeSwingDelay = c.melee ? 0.5f : 0.0f;
        auto* p = pickup<WeaponPickup>("weapon_smg.json");
        // The template is the SMG's, but number 1 points it at the rifle that is already carried.
        p->weaponNumber = 1;
        p->removeOnUse = c.removeOnUse;
        p->start();
        ObjectRef kept = &p->object();
        const int full = plays("pickup_full.wav");
        p->PickUpItem();
        frames(1);
        EXPECT_EQ(gun->ammo, c.after);
        EXPECT_EQ(bool(kept), !c.taken);
        EXPECT_EQ(plays("pickup_full.wav") - full, c.taken ? 0 : 1);
        if (kept) engine.destroy(kept.get());
    }
}

TEST_F(Pickups, ANinthGunThrowsTheCurrentOneOutAndTheCountStaysEight) {
    // Fills the rack to eight counted guns. Slot 9 stays empty for the pickup, and the rifle in
    // slot 1 is still the current weapon.
    for (int i = 1; i <= 8; ++i) slot(i)->haveWeapon = true;
    rack->UpdateTotalWeapons();
    ASSERT_EQ(rack->totalWeapons, 8);
    auto* p = pickup<WeaponPickup>("weapon_smg.json");
    p->weaponNumber = 9;
    p->start();
    p->PickUpItem();
    frames(30);
    EXPECT_FALSE(gun->haveWeapon) << "the current rifle was thrown out";
    EXPECT_TRUE(slot(9)->haveWeapon);
    EXPECT_FALSE(slot(9)->dropWillDupe);
    // Counts afresh from the flags: eight, less the rifle thrown out, plus slot 9, is eight again.
    rack->UpdateTotalWeapons();
    EXPECT_EQ(rack->totalWeapons, 8);
    EXPECT_EQ(plays("pickup_weapon.wav"), 1);
}

TEST_F(Pickups, AGunThatDoesNotCountNeverPushesAnotherOut) {
    for (int i = 1; i <= 8; ++i) slot(i)->haveWeapon = true;
    rack->UpdateTotalWeapons();
    // Same full rack as in the test before, but the ninth gun is left out of the total, so taking
    // it must leave all nine carried.
    slot(9)->addsToTotalWeaps = false;
    auto* p = pickup<WeaponPickup>("weapon_smg.json");
    p->weaponNumber = 9;
    p->start();
    p->PickUpItem();
    frames(2);
    for (int i = 1; i <= 9; ++i) EXPECT_TRUE(slot(i)->haveWeapon) << "slot " << i;
}

TEST_F(Pickups, HealthHealsUpToTheMaximumAndIsRefusedAtFullHealth) {
    fps->maximumHitPoints = 200;
    struct Case {
        float hp;
        float after;
        bool taken;
    };
    // The kit gives 25 a use, as the next test shows, so 190 would become 215 and is held at 200.
    // At 200 it is refused.
    for (const Case c : {Case{190, 200, true}, Case{200, 200, false}}) {
        SCOPED_TRACE(c.hp);
        fps->hitPoints = c.hp;
        auto* p = pickup<HealthPickup>("health_kit.json");
        ObjectRef kept = &p->object();
        const int full = plays("pickup_full.wav");
        p->PickUpItem();
        frames(1);
        EXPECT_FLOAT_EQ(fps->hitPoints, c.after);
        EXPECT_EQ(bool(kept), !c.taken);
        EXPECT_EQ(plays("pickup_full.wav") - full, c.taken ? 0 : 1);
        if (kept) engine.destroy(kept.get());
    }
}

TEST_F(Pickups, AKitThatStaysInTheWorldCanBeUsedAgain) {
    fps->maximumHitPoints = 200;
    fps->hitPoints = 100;
    auto* p = pickup<HealthPickup>("health_kit.json");
    p->removeOnUse = false;
    ObjectRef kept = &p->object();
    // Three uses of the same object: 100 + 3 * 25 = 175, which stays under the maximum, so none is
    // refused.
    for (int i = 0; i < 3; ++i) {
        p->PickUpItem();
        frames(1);
    }
    EXPECT_TRUE(kept);
    EXPECT_FLOAT_EQ(fps->hitPoints, 175);
    EXPECT_EQ(plays("pickup_health.wav"), 3);
}

TEST_F(Pickups, FoodAndDrinkEaseTheNeedToZeroHealALittleAndAreRefusedWhenNotNeeded) {
    fps->maximumHitPoints = 200;
    struct Case {
        const char* what;
        bool drink;
        bool use;
        float need, hp;
        float needAfter, hpAfter;
        bool taken;
    };
    // One use eases the need by 15 and heals 5: hunger 40 becomes 25 and health 100 becomes 105.
    // With a need of 10 and health 198 both results hit their limits, 0 and 200. A need that is
    // zero or switched off refuses the item.
    const Case cases[] = {
        {"food, 10 hunger", false, true, 10, 198, 0, 200, true},
        {"food, hunger 40", false, true, 40, 100, 25, 105, true},
        {"food, not hungry", false, true, 0, 100, 0, 100, false},
        {"food, hunger off", false, false, 50, 100, 50, 100, false},
        {"drink, 10 thirst", true, true, 10, 198, 0, 200, true},
        {"drink, thirst off", true, false, 50, 100, 50, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Just the need under test is written below; the other keeps what an earlier case left in
        // it.
        fps->hitPoints = c.hp;
        (c.drink ? fps->usePlayerThirst : fps->usePlayerHunger) = c.use;
        (c.drink ? fps->thirstPoints : fps->hungerPoints) = c.need;
        Object* o = place(c.drink ? "pickups/water_bottle.json" : "pickups/food_ration.json", {0, 0.2f, 0});
        frames(1);
        ObjectRef kept = o;
        const int full = plays("pickup_full.wav");
        if (c.drink)
            o->getComponent<DrinkPickup>()->PickUpItem();
        else
            o->getComponent<FoodPickup>()->PickUpItem();
        frames(1);
        EXPECT_FLOAT_EQ(c.drink ? fps->thirstPoints : fps->hungerPoints, c.needAfter);
        EXPECT_FLOAT_EQ(fps->hitPoints, c.hpAfter);
        EXPECT_EQ(bool(kept), !c.taken);
        EXPECT_EQ(plays("pickup_full.wav") - full, c.taken ? 0 : 1);
        if (kept) engine.destroy(kept.get());
    }
}

TEST_F(Pickups, TheRespawnerPlacesACopyAtOnceAndAnotherThirtySecondsAfterItIsTaken) {
    Object* spot = place("pickups/weapon_spawn_shotgun.json", {4, 0, 0});
    auto* spawner = spot->getComponent<WeaponSpawn>();
    frames(1);
    Object* first = spawner->gunInstance.get();
    ASSERT_NE(first, nullptr) << "placed in the first frame";
    EXPECT_NE(first->getComponent<WeaponPickup>(), nullptr);
    // Longer than the thirty seconds of the respawn, so a timer that ran from the placing instead
    // of the taking would show here.
    seconds(40);
    EXPECT_EQ(spawner->gunInstance.get(), first) << "nothing happens while the copy lies in place";
    engine.destroy(first);
    // Checked on both sides of the mark: still empty at 29.5 seconds, filled again by 30.5.
    seconds(29.5);
    EXPECT_FALSE(spawner->gunInstance);
    seconds(1.0);
    ASSERT_TRUE(spawner->gunInstance);
    EXPECT_NEAR(glm::distance(spawner->gunInstance->position(), spot->position()), 0, 1e-4f);
}

}  // namespace
}  // namespace sl::world_test
