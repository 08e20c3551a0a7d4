// The front-end scene files as the game loads them: each builds without a content error, lays
// out on a landscape phone with every control on screen and no two overlapping, and answers
// taps the way the components promise.
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/game/frontend/screen_fixture.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace sl {
// These are defined in other translation units. They must be declared here and not in the unnamed
// namespace below, where they would name different functions local to this file.
void registerFrontendComponents();
void registerAnimComponents();

namespace {

namespace fs = std::filesystem;

// A copy of the assets the front end needs, with
// empty stand-ins for the loading screen and the mission.
class FrontendScenes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerUiComponents();
        registerRenderComponents();  // the menu's live backdrop
        registerAnimComponents();
        registerFrontendComponents();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("strikeline-frontend-" + std::to_string(::getpid()));
        // copy_file does not create parent folders, so these must exist before the copies below.
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        fs::create_directories(dir_ / "config");
        const fs::path src = SL_ASSETS_DIR;
        fs::copy_file(src / "scenes/MainMenu.json", dir_ / "scenes/MainMenu.json");
        for (const char* s : {"SelectLevel", "LevelCompleted", "LevelFailed", "Armory"})
            fs::copy_file(src / "scenes" / (std::string(s) + ".json"), dir_ / "scenes" / (std::string(s) + ".json"));
        fs::copy_file(src / "templates/popup_canvas.json", dir_ / "templates/popup_canvas.json");
        fs::copy_file(src / "templates/menu_backdrop.json", dir_ / "templates/menu_backdrop.json");
        fs::copy_file(src / "templates/settings_panel.json", dir_ / "templates/settings_panel.json");
        fs::copy_file(src / "config/promo.json", dir_ / "config/promo.json");
        fs::create_directory_symlink(src / "fonts", dir_ / "fonts");
        // Taps on the real screens can lead to these two scenes. An empty object list gives the
        // switch something to load without the weight of the mission.
        for (const char* s : {"Loading", "MainGame"})
            std::ofstream(dir_ / "scenes" / (std::string(s) + ".json"))
                << R"({"scene": ")" << s << R"(", "objects": []})";
        std::ofstream(dir_ / "scenes/build.json")
            << R"({"scenes": ["MainMenu", "SelectLevel", "Loading", "MainGame", "LevelCompleted", "LevelFailed", "Armory"]})";
    }
    // remove_all deletes the fonts link itself and does not follow it, so the source assets stay
    // untouched.
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    void SetUp() override {
        setStore(&store);
        ASSERT_TRUE(installContent(engine, dir_.string()));
        input = installInput(engine, "");
        // The cast is unchecked and relies on the `true` argument, which asks for the null
        // renderer.
        auto& r = static_cast<NullRenderer&>(installRenderer(engine, true));
        // checkLayout compares against the same 1920 by 1080, so the two must change together.
        r.setScreenSize({1920, 1080});
        installUi(engine);
    }
    // The assets folder is a global setting that outlives the fixture, so it is pointed back from
    // the temporary copy to the real assets.
    void TearDown() override { setAssetsDir(SL_ASSETS_DIR); }

    // A scene that fails to load is reported with the engine's own error, and the false result
    // lets the caller's ASSERT_TRUE end the test. The five frames afterwards give the new objects
    // time to start and be laid out.
    bool open(const char* scene) {
        if (!engine.switchSceneNow(scene)) {
            ADD_FAILURE() << scene << ": " << engine.lastSceneError();
            return false;
        }
        for (int k = 0; k < 5; ++k) engine.frame(1.0 / 60.0);
        return true;
    }
    void run(double seconds) {
        // Rounding in the summed time can add one frame: 0.3 s takes 18 or 19.
        for (double t = 0; t < seconds; t += 1.0 / 60.0) engine.frame(1.0 / 60.0);
    }
    // By path from a root, inactive objects included.
    Object* find(const std::string& path) {
        // Without a slash, substr(0, npos) is the whole path and the root itself is the result. A
        // path that matches nothing records a failure and returns null.
        const size_t slash = path.find('/');
        Object* o = nullptr;
        for (Object* r : engine.allRoots())
            if (r->name() == path.substr(0, slash))
                o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
        EXPECT_TRUE(o) << path;
        return o;
    }
    // A finger down on the object's centre this frame and up at the next, as a player taps.
    void tap(const char* path) {
        engine.frame(1.0 / 60.0);  // lays out whatever just opened
        Object* o = find(path);
        if (!o) return;
        auto* b = o->getComponent<Button>();
        // A failed ASSERT here leaves only tap(); the calling test goes on.
        ASSERT_TRUE(b && b->onScreen()) << path << " is not a button on screen";
        const Rect r = b->screenRect();
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        // Both phases carry the same touch id, 7, so they count as one finger, and the frame
        // between them lets the press be seen before the release.
        input->injectTouch(7, TouchPhase::Began, c);
        engine.frame(1.0 / 60.0);
        input->injectTouch(7, TouchPhase::Ended, c);
        engine.frame(1.0 / 60.0);
    }

    // Every control on screen lies inside it, no two overlap, and every label fits its button.
    void checkLayout(const char* scene) {
        std::vector<Button*> buttons;
        for (Button* b : engine.findAllOfType<Button>())
            if (b->onScreen()) buttons.push_back(b);
        // Keeps the loops below from passing on an empty list when a scene shows no buttons.
        EXPECT_GE(buttons.size(), 3u) << scene;
        for (Button* b : buttons) {
            const Rect r = b->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 1920 && r.y + r.h <= 1080)
                << scene << ": " << b->object().path() << " leaves the screen";
            // The shorter side decides: a button of 300 by 80 fails.
            EXPECT_GE(std::min(r.w, r.h), 90) << scene << ": " << b->object().path() << " is too small to tap";
            if (auto* label = b->object().getComponentInChildren<Text>()) {
                EXPECT_LE(label->preferredSize().x, r.w + 1) << scene << ": label of " << b->object().path();
            }
        }
        // j starts after i, so each pair is compared once and no button with itself.
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const Rect a = buttons[i]->screenRect(), b = buttons[j]->screenRect();
                // Strict comparisons let neighbours share an edge: with a from 0 to 100 and b
                // starting at 100, 100 < 100 is false and they do not overlap.
                const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << scene << ": " << buttons[i]->object().path() << " overlaps "
                                      << buttons[j]->object().path();
            }
    }

    // Static because the suite's set-up fills it once and every test in the suite reads the same
    // copy.
    static inline fs::path dir_;
    // Members are destroyed in reverse order, so the store declared first outlives the engine.
    Store store;
    Engine engine;
    Input* input = nullptr;
};

TEST_F(FrontendScenes, EveryScreenBuildsAndLaysOutForAPhone) {
    for (const char* scene : {"MainMenu", "SelectLevel", "LevelCompleted", "LevelFailed", "Armory"}) {
        ASSERT_TRUE(open(scene));
        run(3.0);  // everything popped in
        checkLayout(scene);
    }
    // The settings screen covers the menu it was opened from; its sliders and toggles count.
    ASSERT_TRUE(open("MainMenu"));
    tap("MenuCanvas/MainMenu/SettingsButton");
    run(0.5);
    EXPECT_FALSE(find("MenuCanvas/MainMenu")->activeInHierarchy());
    // "Settings" is only the label for failure messages. The check collects buttons from the whole
    // engine, so it relies on the menu beneath being inactive by now.
    checkLayout("Settings");
    tap("Settings/Panel/DoneButton");
    EXPECT_TRUE(find("MenuCanvas/MainMenu")->activeInHierarchy());
}

TEST_F(FrontendScenes, TheLevelSelectionStartsAnOpenLevelAndRefusesALockedOne) {
    // Set before the scene opens, so the grid finds it when it starts. Levels 1 and 12 have no key
    // in the store and are expected to show no lock.
    store.setInt("Level2Locked", 1);
    ASSERT_TRUE(open("SelectLevel"));
    run(2.5);
    EXPECT_FALSE(find("LevelCanvas/Grid/Level1/Lock")->activeSelf());
    EXPECT_TRUE(find("LevelCanvas/Grid/Level2/Lock")->activeSelf());
    EXPECT_FALSE(find("LevelCanvas/Grid/Level12/Lock")->activeSelf());

    tap("LevelCanvas/Grid/Level2");
    PopUpManager* popup = PopUpManager::instance.get();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->popUpHeadingText->text(), "Sorry");
    tap("PopupCanvas/Dialog/Panel/OkButton");
    // Longer than the 0.2 s close, so the dialog is gone before the next tap on the grid.
    run(0.3);
    EXPECT_FALSE(popup->isOpen());

    tap("LevelCanvas/Grid/Level1");
    EXPECT_EQ(store.getInt("levelSelected"), 1);
}

TEST_F(FrontendScenes, TheSuccessScreenBanksTheBonusThroughItsButtons) {
    store.setInt("levelSelected", 4);
    store.setInt("RewardForThisLevel", 9);
    store.setInt("coins", 1);
    ASSERT_TRUE(open("LevelCompleted"));
    EXPECT_EQ(store.getInt("Level5Locked"), 0);
    run(2.5);
    // The bonus is granted by a direct call, as no advert plays here: 1 + 9 = 10 coins, and the
    // indicator shows 2 × 9 = 18.
    find("LevelCompleted")->getComponent<LevelCompleted>()->userCompletedChartboostVideo();
    EXPECT_EQ(store.getInt("coins"), 10);
    EXPECT_EQ(find("ResultCanvas/CoinsIndicator")->getComponent<Text>()->text(), "Reward For This Level 18");
    // The bonus has opened its success dialog over the screen, so it is dismissed and given time
    // to close before Next Mission is tapped, which moves the choice from 4 to 5.
    tap("PopupCanvas/Dialog/Panel/OkButton");
    run(0.3);
    tap("ResultCanvas/Buttons/NextMissionButton");
    EXPECT_EQ(store.getInt("levelSelected"), 5);
}

}  // namespace
}  // namespace sl
