// [frontend][armory] Buying a gun spends its price and marks it owned in one flush, or changes
// nothing; the purchase survives the app being killed right after that flush; equipping writes
// "gunSelected", and the next mission starts with that gun in hand and its ammunition.
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/ArmoryUIManager.h"
#include "game/mission/MainGameUIManager.h"
#include "game/player/FPSPlayerController.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "tests/support/killed_child.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace sl {
namespace {

using Purchase = ArmoryUIManager::Purchase;

TEST(Armory, BuyingSpendsThePriceAndMarksTheGunOwnedOrChangesNothing) {
    const struct {
        int coins, gun, price;
        bool ownedBefore;
        Purchase result;
        int coinsAfter;
        bool ownedAfter;
    } cases[] = {
        {100, 2, 75, false, Purchase::Bought, 25, true},
        {75, 2, 75, false, Purchase::Bought, 0, true},  // exactly enough
        {74, 2, 75, false, Purchase::TooPoor, 74, false},
        {0, 3, 50, false, Purchase::TooPoor, 0, false},
        {500, 4, 55, true, Purchase::AlreadyOwned, 500, true},  // no second charge
        {500, 6, 10, false, Purchase::NoSuchGun, 500, false},
        {500, 0, 10, false, Purchase::NoSuchGun, 500, false},
        {500, 2, -5, false, Purchase::NoSuchGun, 500, false},  // a price can never add coins
    };
    for (const auto& c : cases) {
        Store s;
        s.setInt("coins", c.coins);
        const std::string key = "gun" + std::to_string(c.gun) + "Purchased";
        s.setInt(key, c.ownedBefore ? 1 : 0);
        s.flush();
        const uint64_t commits = s.commitCount();
        EXPECT_EQ(ArmoryUIManager::buy(s, c.gun, c.price), c.result) << c.coins << " coins, gun " << c.gun;
        EXPECT_EQ(s.getInt("coins"), c.coinsAfter);
        EXPECT_EQ(s.getInt(key) != 0, c.ownedAfter);
        EXPECT_EQ(s.commitCount() - commits, c.result == Purchase::Bought ? 1u : 0u)
            << "a purchase is one flush; a refusal writes nothing";
        EXPECT_EQ(s.pendingWrites(), 0u);
    }
}

TEST(Armory, OnlyAnOwnedGunCanBeEquippedAndAStrayChoiceReadsAsNone) {
    Store s;
    s.setInt("gun1Purchased", 1);
    s.setInt("gun2Purchased", 0);
    EXPECT_FALSE(ArmoryUIManager::equip(s, 2));
    EXPECT_FALSE(s.has("gunSelected"));
    EXPECT_TRUE(ArmoryUIManager::equip(s, 1));
    EXPECT_EQ(s.getInt("gunSelected"), 1);
    EXPECT_EQ(ArmoryUIManager::equipped(s), 1);
    s.setInt("gunSelected", 4);  // a gun the profile does not own
    EXPECT_EQ(ArmoryUIManager::equipped(s), 0);
}

class ArmoryKill : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("sl-armory-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "profile.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

// The child buys the pistol with 100 coins and reports once the writer has committed; it is
// killed without warning at once. The reported purchase must be in the file, whole.
TEST_F(ArmoryKill, APurchaseSurvivesAKillRightAfterItsFlush) {
    {
        Store s(path);
        s.setInt("coins", 100);
        s.setInt("gun2Purchased", 0);
        s.flush();
        s.waitUntilWritten();
    }
    const test::KilledChild run = test::killAfterReport([&](int report) {
        Store s(path);
        s.setCommitHook([report](uint64_t) { test::reportToParent(report); });
        ArmoryUIManager::buy(s, 2, 75);
        for (;;) pause();
    });
    ASSERT_TRUE(run.killed) << "the child ended on its own";
    ASSERT_TRUE(run.reported);
    Store s(path);
    EXPECT_EQ(s.getInt("coins"), 25);
    EXPECT_EQ(s.getInt("gun2Purchased"), 1);
}

// Killed at random moments around the flush, a purchase is on disk whole or not at all: never
// the coins without the gun, never the gun for free.
TEST_F(ArmoryKill, AKillAtAnyMomentLeavesBothWritesOrNeither) {
    std::mt19937 random(20261224);
    int bought = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::filesystem::remove(path);
        {
            Store s(path);
            s.setInt("coins", 100);
            s.setInt("gun3Purchased", 0);
            s.flush();
            s.waitUntilWritten();
        }
        const unsigned delay = std::uniform_int_distribution<unsigned>(0, 1500)(random);
        const test::KilledChild run = test::killAfterReport(
            [&](int report) {
                Store s(path);
                test::reportToParent(report);
                ArmoryUIManager::buy(s, 3, 50);
                for (;;) pause();
            },
            delay);
        ASSERT_TRUE(run.killed);
        Store s(path);
        const int coins = s.getInt("coins"), owned = s.getInt("gun3Purchased");
        EXPECT_TRUE((coins == 100 && owned == 0) || (coins == 50 && owned == 1))
            << "attempt " << attempt << ": " << coins << " coins, owned " << owned;
        bought += owned;
    }
    RecordProperty("bought", bought);
}

// The shipped mission with the pistol bought and equipped: after the intro the pistol comes out
// (not the rifle the rack would step to), loaded from "gun2bullets", and its readout shows it.
TEST(ArmoryMission, TheEquippedGunIsInHandWithItsAmmunition) {
    Engine engine;
    Store store;
    ASSERT_TRUE(test::prepareShippedGame(engine, store, 1, 200.0f));
    store.setInt("settingsDone8", 2000);
    store.setInt("gun1Purchased", 1);
    store.setInt("gun2Purchased", 1);
    for (int n = 3; n <= 5; ++n) store.setInt("gun" + std::to_string(n) + "Purchased", 0);
    store.setInt("gun1bullets", 60);
    store.setInt("gun2bullets", 30);
    ASSERT_TRUE(ArmoryUIManager::equip(store, 2));
    installPhysics(engine);
    ASSERT_NE(installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json"), nullptr);
    installUi(engine);
    ASSERT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
    engine.frame(1.0 / 60.0);
    Object* accept = engine.find("MainGameUI/TyperWriterPanel/AcceptButton");
    ASSERT_NE(accept, nullptr);
    accept->getComponent<Button>()->click();  // as the intro's tap does
    engine.runFrames(240, 1.0 / 60.0);
    PlayerWeapons* rack = engine.findOfType<PlayerWeapons>();
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->currentWeapon, 2) << "the equipped pistol, not the next slot";
    WeaponBehavior* pistol = rack->weaponAt(2);
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->ammo, 30) << "its starting ammunition is gun2bullets";
    MainGameUIManager* hud = MainGameUIManager::instance.get();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->ammoText2);
    EXPECT_NE(hud->ammoText2->text().find("12"), std::string::npos) << hud->ammoText2->text();
    setStore(nullptr);
}

}  // namespace
}  // namespace sl
