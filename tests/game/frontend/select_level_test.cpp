// The level selection and the main menu: buttons revealed in turn, lock icons in step with the
// store, locked and playable levels, the exit panel and the back key on both screens.
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/ui/layout.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/frontend/SelectLevel.h"
#include "game/mission/GlobalGameObject.h"
#include "game/mission/LevelCompleted.h"
#include "tests/game/frontend/screen_fixture.h"

namespace sl {
namespace {

// Builds on ScreenWorld with an input source and a store already holding the first-run defaults.
// The main menu tests further down inherit it for the same input, store and popup.
class LevelSelection : public testing::ScreenWorld {
protected:
    // The base set-up has to come first: it installs the store that GlobalGameObject writes its
    // defaults into.
    void SetUp() override {
        ScreenWorld::SetUp();
        input = installInput(engine, "");
        // A fresh install: the first-run defaults, as the first scene writes them.
        engine.createObject("GlobalGameObject")->addComponent<GlobalGameObject>();
        // A zero-length frame lets GlobalGameObject start and write the defaults without moving
        // the clock, so a screen opened next reads a filled store and its timed steps still count
        // from zero.
        engine.frame(0.0);
    }

    // Builds a screen whose two lists run in step: index k - 1 of levelObjects and of levelLocks
    // both belong to level k. Buttons and exit panel begin inactive so that a test can see the
    // screen switch them on. The closing zero-length frame starts the screen without using up any
    // of its reveal time.
    SelectLevel* open(int levels) {
        Object* o = engine.createObject("SelectLevel");
        auto* s = o->addComponent<SelectLevel>();
        s->missionScene.clear();  // every button here stands for a level
        for (int k = 1; k <= levels; ++k) {
            Object* button = engine.createObject("Level" + std::to_string(k));
            button->setActive(false);
            Object* lock = engine.createObject("Lock" + std::to_string(k));
            s->levelObjects.push_back(button);
            s->levelLocks.push_back(lock);
        }
        Object* exit = engine.createObject("ExitPanel");
        exit->setActive(false);
        s->PopUpContainer = exit;
        engine.frame(0.0);
        return s;
    }
    // Reads each object's own flag, whatever its parents' state. Every reference in the list must
    // point to a live object, since none is checked before use.
    static std::vector<bool> active(const std::vector<ObjectRef>& v) {
        std::vector<bool> out;
        for (const ObjectRef& o : v) out.push_back(o->activeSelf());
        return out;
    }

    Input* input = nullptr;
};

// The defaults write Level1Locked as 0 and levels 2 to 10 as 1. Levels 11 and 12 have no key at
// all, and a missing integer reads 0, so indices 0, 10 and 11 are the ones without a lock icon.
TEST_F(LevelSelection, OnAFreshInstallOnlyLevelOneAndLevelsAboveTenAreOpen) {
    SelectLevel* s = open(12);
    std::vector<bool> locks(12, true);
    locks[0] = locks[10] = locks[11] = false;
    EXPECT_EQ(active(s->levelLocks), locks);
}

// Only the levels the mission scene holds are offered, in centred rows; the rest never show.
TEST_F(LevelSelection, OffersExactlyTheLevelsOfTheMissionScene) {
    // Neighbours stand 280 apart, at most six to a row, and each row is centred on x = 0. Three
    // levels give -280, 0, 280. Eight give a full row from -700 to 700 and a second row of two at
    // -140 and 140. The rows are 300 apart and centred on y = 110, hence -40 and 260.
    const struct {
        int levels;
        std::vector<float> xs, ys;
    } cases[] = {{3, {-280, 0, 280}, {110, 110, 110}},
                 {8, {-700, -420, -140, 140, 420, 700, -140, 140}, {-40, -40, -40, -40, -40, -40, 260, 260}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        SelectLevel* s = open(12);
        // The copy is taken before showMissionLevels cuts the screen's own list down to c.levels,
        // because the buttons dropped from that list must still be checked for staying hidden.
        std::vector<ObjectRef> all = s->levelObjects;
        for (const ObjectRef& b : all) b->addComponent<UiRect>();
        s->showMissionLevels(c.levels);
        ASSERT_EQ(s->levelObjects.size(), size_t(c.levels));
        EXPECT_EQ(s->levelLocks.size(), size_t(c.levels));
        // Three seconds outlast the whole reveal, which for twelve buttons is over after about 2.2
        // s, so a button still hidden now stays hidden.
        step(3.0, 0.02);
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(all[size_t(k)]->activeSelf(), k < c.levels) << "button " << k + 1;
            if (k >= c.levels) continue;
            const Vec2 at = all[size_t(k)]->getComponent<UiRect>()->offset;
            EXPECT_FLOAT_EQ(at.x, c.xs[size_t(k)]) << "button " << k + 1;
            EXPECT_FLOAT_EQ(at.y, c.ys[size_t(k)]) << "button " << k + 1;
        }
    }
    // The counts below are read from the shipped scene, so the assets directory must be set first.
    setAssetsDir(SL_ASSETS_DIR);
    // Naming the test area's tag leaves one child out of the count: 10 here against 11 without the
    // tag. A parent that is not in the scene gives -1, which no real count can be.
    EXPECT_EQ(sceneChildCount("MainGame", "Levels", LevelCompleted::kTestAreaTag), 10) << "the shipped mission scene";
    EXPECT_EQ(sceneChildCount("MainGame", "Levels"), 11) << "with the test area";
    EXPECT_EQ(sceneChildCount("MainGame", "Nowhere"), -1);
}

TEST_F(LevelSelection, ALockWrittenWhileTheScreenIsOpenShowsAtTheNextFrame) {
    SelectLevel* s = open(3);
    store.setInt("Level2Locked", 0);
    store.setInt("Level3Locked", 7);  // neither state: the icon is left as it is
    // The icons follow the store on a frame, not at the write. Level 2's icon goes off on reading
    // 0, while level 3's keeps the state it got from the default of 1.
    engine.frame(0.01);
    EXPECT_EQ(active(s->levelLocks), (std::vector<bool>{false, false, true}));
}

TEST_F(LevelSelection, ButtonsAppearOneAfterAnother) {
    // Each wait starts from the frame it woke in, so short frames keep the drift small.
    const double dt = 0.001;
    // Only zero-length frames have run so far, so the times below count from the moment the screen
    // starts.
    SelectLevel* s = open(12);
    step(1.095, dt);
    EXPECT_EQ(active(s->levelObjects), std::vector<bool>(12, false));
    step(0.01, dt);
    EXPECT_TRUE(s->levelObjects[0]->activeSelf());
    // The checks bracket both ends of the reveal. Button 1 appears between 1.095 and 1.105 s, and
    // button 12 between 2.19 and 2.215 s. That fits a first wait of 1.1 s and then 0.1 s per
    // button: 1.1 + 11 x 0.1 = 2.2.
    step(2.19 - 1.105, dt);
    EXPECT_FALSE(s->levelObjects[11]->activeSelf());
    step(0.025, dt);
    EXPECT_EQ(active(s->levelObjects), std::vector<bool>(12, true));
}

TEST_F(LevelSelection, ALockedLevelExplainsItselfAndStartsNothing) {
    SelectLevel* s = open(10);
    // LevelSelected takes the level number, counted from 1, not a list index.
    s->LevelSelected(2);
    EXPECT_EQ(sounds->clicks, 1);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(popupButtons(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(heading(), "Sorry");
    EXPECT_EQ(message(), "This level is locked. Please complete previous levels to unlock this level");
    // The first-run defaults leave this key out, so its absence shows that the refused click
    // stored nothing.
    EXPECT_FALSE(store.has("levelSelected"));
    EXPECT_TRUE(fades().empty());
}

TEST_F(LevelSelection, APlayableLevelIsStoredAndLoaded) {
    SelectLevel* s = open(12);
    store.setInt("Level2Locked", 0);  // level 1 completed
    // The two levels are playable for different reasons: level 2 because its key now holds 0,
    // level 11 because it has no key and reads 0.
    for (int level : {2, 11}) {
        s->LevelSelected(level);
        EXPECT_EQ(store.getInt("levelSelected"), level);
        // The choice is already committed when LevelSelected returns, before the fade can bring in
        // the next scene.
        EXPECT_EQ(store.pendingWrites(), 0u);
        EXPECT_EQ(fades().back(), "Loading");
    }
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(LevelSelection, AnUnknownLockStateOnlyClicks) {
    SelectLevel* s = open(3);
    // Only 0 (open) and 1 (locked) lead anywhere. With 5 the click still sounds, but neither the
    // popup nor a fade follows.
    store.setInt("Level3Locked", 5);
    s->LevelSelected(3);
    EXPECT_EQ(sounds->clicks, 1);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_TRUE(fades().empty());
}

TEST_F(LevelSelection, TheExitPanelOpensAndClosesWithItsAnimation) {
    SelectLevel* s = open(1);
    // The controller goes on the panel itself and must know the trigger "Quit", the one NoBtn
    // fires to play the closing animation.
    StateController* anim = closingController(s->PopUpContainer.get(), "Quit");
    s->ExitBtn();
    EXPECT_TRUE(s->PopUpContainer->activeSelf());
    s->NoBtn();
    // The panel closes in two stages: the controller reaches "Closed" first, and the object is
    // switched off only about half a second after NoBtn, between 0.49 and 0.51 s, so the animation
    // can be seen.
    step(0.49);
    EXPECT_TRUE(anim->isInState("Closed"));
    EXPECT_TRUE(s->PopUpContainer->activeSelf());
    step(0.02);
    EXPECT_FALSE(s->PopUpContainer->activeSelf());
    s->YesBtn();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(LevelSelection, HoldingBackFadesToTheMenuEveryFrame) {
    open(1);
    // An injected key stays down until it is injected as up. Each frame that finds it down asks
    // for another fade, so three frames leave three faders.
    input->injectKey(Key::Escape, true);
    engine.frame(0.01);
    engine.frame(0.01);
    engine.frame(0.01);
    EXPECT_EQ(fades(), (std::vector<std::string>(3, "MainMenu")));
}

class MainMenu : public LevelSelection {
protected:
    // The panel is created active, as new objects are, so a test about another panel being in
    // front has to switch it off itself.
    MainMenuUIManager* openMenu() {
        Object* o = engine.createObject("MainMenuUIManager");
        auto* m = o->addComponent<MainMenuUIManager>();
        m->mainMenu = engine.createObject("MainMenuPanel");
        engine.frame(0.0);
        return m;
    }
};

TEST_F(MainMenu, BackOpensTheQuitConfirmationOnlyWhileTheMenuPanelIsActive) {
    MainMenuUIManager* m = openMenu();
    m->mainMenu->setActive(false);  // another panel is in front
    input->injectKey(Key::Escape, true);
    engine.frame(0.01);
    EXPECT_FALSE(popup->isOpen());
    // The key is released for a frame so that the next injection is a new press and not the old
    // one still held.
    input->injectKey(Key::Escape, false);
    engine.frame(0.01);

    m->mainMenu->setActive(true);
    input->injectKey(Key::Escape, true);
    engine.frame(0.01);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(heading(), "Alert");
    EXPECT_EQ(popupButtons(), (std::vector<bool>{false, true, true, false, false, false}));
}

TEST_F(MainMenu, PlayGoesToTheLevelSelectionHalfASecondLater) {
    MainMenuUIManager* m = openMenu();
    m->PlayPressed();
    EXPECT_EQ(sounds->clicks, 1);
    // The click sounds at once but the fade waits: none at 0.49 s, one by 0.51 s.
    step(0.49);
    EXPECT_TRUE(fades().empty());
    step(0.02);
    EXPECT_EQ(fades(), (std::vector<std::string>{"SelectLevel"}));
}

}  // namespace
}  // namespace sl
