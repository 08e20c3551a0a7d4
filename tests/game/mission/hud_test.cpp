// [mission][hud] The HUD readouts, the damage flash, the pause screen and the self-contained
// health and magazine counter.
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/SoundManager.h"
#include "game/mission/HealthAndAmmoSystem.h"
#include "game/mission/MainGameUIManager.h"
#include "game/player/AmmoText.h"
#include "game/player/HealthText.h"
#include "game/player/PainFade.h"
#include "tests/game/mission/mission_fixture.h"

namespace sl::mission_test {
namespace {

// Checks the HUD by driving it one engine frame at a time and reading back what ends up on its
// labels, pause canvas and time scale. SetUp wires one MainGameUIManager by hand to two labels and
// a canvas. The readout components sit on objects of their own and are given no link to the
// manager, yet their text arrives on its labels, so that is where the tests look. To prove that
// nothing was written, a test puts a marker word on a label, steps a frame and expects the word to
// survive.
class HudTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        Object* hud = obj("HUD");
        manager = hud->addComponent<MainGameUIManager>();
        manager->ammoText = text("Ammo", hud);
        manager->healthText = text("Health", hud);
        manager->pauseCanvas = obj("PauseCanvas", hud);
        // Starts hidden, so finding it active later can only mean that a pause switched it on.
        manager->pauseCanvas->setActive(false);
    }
    MainGameUIManager* manager = nullptr;
};

TEST_F(HudTest, TheAmmunitionReadoutWritesOnChangeOnlyAndBlanksForEmptyHands) {
    auto* ammo = obj("AmmoReadout")->addComponent<AmmoText>();
    ammo->weaponNumber = 1;
    ammo->ammoGui = 30;
    ammo->ammoGui2 = 60;
    frames(1);
    EXPECT_EQ(manager->ammoText->text(), " 30 / 60");
    manager->ammoText->setText("untouched");
    frames(1);
    EXPECT_EQ(manager->ammoText->text(), "untouched");  // same values: no write
    ammo->weaponNumber = 0;
    ammo->ammoGui = 0;
    frames(1);
    EXPECT_EQ(manager->ammoText->text(), "");
    // The count changes from 0 to 7 here, yet a negative weapon number suppresses the write
    // altogether, where 0 above blanked the label.
    ammo->weaponNumber = -1;
    ammo->ammoGui = 7;
    manager->ammoText->setText("kept");
    frames(1);
    EXPECT_EQ(manager->ammoText->text(), "kept");
    // The reserve is still the 60 set at the start, so the forced write gives 7 / 60.
    ammo->weaponNumber = 2;
    ammo->setEnabled(false);
    ammo->setEnabled(true);  // switching on forces the next write
    frames(1);
    EXPECT_EQ(manager->ammoText->text(), " 7 / 60");
}

// Every result starts with a space. 12.5 prints without trailing zeros, and negative zero prints
// as plain 0 even when negatives are allowed.
TEST_F(HudTest, TheHealthReadoutShowsTheShortestDecimalAndClampsNegativesOnlyWhenAsked) {
    struct Case {
        float hp;
        bool negative;
        const char* shown;
    } cases[] = {{100, true, " 100"}, {-20, true, " -20"}, {12.5f, true, " 12.5"},
                 {-20, false, " 0"},  {0, false, " 0"},    {-0.0f, true, " 0"}};
    for (const Case& c : cases) EXPECT_EQ(HealthText::format(c.hp, c.negative), c.shown) << c.hp;
    auto* health = obj("HealthReadout")->addComponent<HealthText>();
    // No flag is set on the component, so the -19.5 on the label shows that it allows negatives by
    // default.
    health->healthGui = -19.5f;
    frames(1);
    EXPECT_EQ(manager->healthText->text(), " -19.5");
    manager->healthText->setText("same");
    frames(1);
    EXPECT_EQ(manager->healthText->text(), "same");
}

// Both flashes last 0.75 s and share one texture. The first starts at 0 s and the second at 0.4 s,
// so at 0.8 s only the second is left, and at 1.2 s it has passed its own end at 1.15 s.
TEST_F(HudTest, EachDamageFlashTakesTheLatestColourAndGoesAwayWhenItIsOver) {
    auto texture = std::make_shared<FlashTexture>();
    auto* first = obj("Flash")->addComponent<PainFade>();
    first->FadeIn(Color(1, 0, 0, 0.2f), texture, 0.75f);
    run(0.4);
    auto* second = obj("Flash")->addComponent<PainFade>();
    second->FadeIn(Color(1, 0, 0, 0.8f), texture, 0.75f);
    EXPECT_EQ(first->texture()->pixel, Color(1, 0, 0, 0.8f));  // both show the latest hit
    // The older flash has already spent 0.4 s of its 0.75 s, while the new one has just begun.
    EXPECT_GT(second->strength(), first->strength());
    run(0.4);
    EXPECT_EQ(engine.findAllOfType<PainFade>(true).size(), 1u);  // the first flash is over
    run(0.4);
    EXPECT_TRUE(engine.findAllOfType<PainFade>(true).empty());
}

TEST_F(HudTest, TheBackKeyPausesOnceAndThePauseButtonRepeatsTheWholePause) {
    Input* in = installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
    auto* music = obj("MusicManager")->addComponent<MusicManager>();
    obj("SoundManager")->addComponent<SoundManager>();
    frames(1);
    // Any number but 0 will do: a pause sets the song to 0, so a changed number is the trace it
    // leaves.
    music->currentSong = 2;
    in->injectKey(Key::Escape, true);
    frames(1);
    in->injectKey(Key::Escape, false);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_TRUE(manager->pauseCanvas->activeSelf());
    EXPECT_EQ(music->currentSong, 0);
    // This frame sees the key up, which makes the next injection a fresh press. If it is ignored,
    // the reason is the pause and not a key still held.
    frames(1);
    music->currentSong = 3;
    in->injectKey(Key::Escape, true);  // already paused: the back key does nothing
    frames(1);
    EXPECT_EQ(music->currentSong, 3);
    manager->pauseClicked();  // the pause button has no such test
    EXPECT_EQ(music->currentSong, 0);
    manager->resumeClicked();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(manager->pauseCanvas->activeSelf());
}

TEST_F(HudTest, LeavingThePauseScreenRestoresTheTimeScale) {
    manager->pauseClicked();
    manager->mainMenuClicked();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_NE(fadeTo("MainMenu"), nullptr);
    // Pauses again so that the time scale is 0 once more and the replay has something to restore.
    manager->pauseClicked();
    manager->replayClicked();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    frames(1);
    EXPECT_EQ(sceneName(), "MainGame");
}

// A reload needs magSize minus currentAmmo rounds and is all or nothing. With 10 of 30 loaded it
// needs 20: a reserve of 15 changes nothing, a reserve of 20 fills the magazine and leaves 0. From
// -2 it needs 32, so 40 drops to 8.
TEST_F(HudTest, TheCounterReloadsOnlyAFullMagazineAndReportsDeath) {
    struct Case {
        int mag, current, total, wantCurrent, wantTotal;
    } cases[] = {{30, 10, 15, 10, 15}, {30, 10, 20, 30, 0}, {30, 30, 50, 30, 50}, {30, -2, 40, 30, 8}};
    auto* counter = obj("Counter")->addComponent<HealthAndAmmoSystem>();
    EXPECT_EQ(HealthAndAmmoSystem::instance.get(), counter);
    for (const Case& c : cases) {
        counter->magSize = c.mag;
        counter->currentAmmo = c.current;
        counter->totalAmmo = c.total;
        counter->ReloadAmmo();
        EXPECT_EQ(counter->currentAmmo, c.wantCurrent) << c.current << "/" << c.total;
        EXPECT_EQ(counter->totalAmmo, c.wantTotal) << c.current << "/" << c.total;
    }
    counter->currentAmmo = 0;
    counter->Fired();
    EXPECT_EQ(counter->currentAmmo, -1);  // no lower bound
    log::Capture cap;
    counter->currentHealth = 10;
    counter->TakeDamage(4);
    EXPECT_FALSE(cap.contains("PlayerDeath"));
    // The health goes 10, 6, 0, so death is reported on reaching exactly zero and not only below
    // it.
    counter->TakeDamage(6);
    EXPECT_TRUE(cap.contains("PlayerDeath"));
}

}  // namespace
}  // namespace sl::mission_test
