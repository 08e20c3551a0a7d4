// How the front end's panels move, with the clips the shipped scene data gives them: the popup
// dialog and the level selection's exit panel pop in when they open and shrink before they are
// switched off; the feed's promotion icon breathes while it is shown.
#include "engine/anim/state_controller.h"
#include "engine/content/content.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/PopUpManager.h"
#include "game/frontend/SelectLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sl {
void registerFrontendComponents();
void registerAnimComponents();

namespace {

constexpr double kFrame = 1.0 / 60.0;

class PanelMotion : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerUiComponents();
        registerRenderComponents();  // the menu's live backdrop
        registerAnimComponents();
        registerFrontendComponents();
    }

    void SetUp() override { fresh(); }
    void TearDown() override {
        world.reset();
        setStore(nullptr);
    }

    // A new engine and store: each panel starts as a player first meets it.
    void fresh() {
        world.reset();
        world = std::make_unique<World>();
        setStore(&world->store);
        ASSERT_TRUE(installContent(engine(), SL_ASSETS_DIR, false));
        installInput(engine(), "");
        installRenderer(engine(), true);
        installUi(engine());
    }
    Engine& engine() { return world->engine; }

    bool open(const char* scene) {
        if (!engine().switchSceneNow(scene)) {
            ADD_FAILURE() << scene << ": " << engine().lastSceneError();
            return false;
        }
        run(1.5);
        return true;
    }

    // By path from a root, inactive objects included.
    Object* find(const std::string& path) {
        const size_t slash = path.find('/');
        Object* o = nullptr;
        for (Object* r : engine().allRoots())
            if (r->name() == path.substr(0, slash))
                o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
        EXPECT_TRUE(o) << path;
        return o;
    }

    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) engine().frame(kFrame);
    }

    // The x scale of `o` after each frame for `seconds`, while `shown` stays active.
    std::vector<float> watch(Object* o, Object* shown, double seconds) {
        std::vector<float> out;
        for (double t = 0; t < seconds - 1e-9 && shown->activeSelf(); t += kFrame) {
            engine().frame(kFrame);
            if (shown->activeSelf()) out.push_back(o->localScale().x);
        }
        return out;
    }

    static float settled(Object* o) { return o->localScale().x; }

    struct World {
        Store store;
        Engine engine;
    };
    std::unique_ptr<World> world;
};

// One animated panel: how a scene opens and closes it, which object scales and which one is
// switched off, and how long the close waits before switching it off.
struct Panel {
    const char* what;
    const char* scene;
    const char* scaled;
    const char* hidden;
    double closeWait;
    std::function<void()> show, close;
};

class PanelCases : public PanelMotion {
protected:
    std::vector<Panel> panels() {
        auto popup = [] { return PopUpManager::instance.get(); };
        auto selection = [this] { return find("SelectLevel")->getComponent<SelectLevel>(); };
        return {
            {"message dialog", "SelectLevel", "PopupCanvas/Dialog/Panel", "PopupCanvas/Dialog", 0.2,
             [=] { popup()->DisplayPopUp(); }, [=] { popup()->OKPressed(); }},
            {"rating dialog", "SelectLevel", "PopupCanvas/Dialog/Panel", "PopupCanvas/Dialog", 0.2,
             [=] { popup()->showRatingPopup(); }, [=] { popup()->RatingNeverPressed(); }},
            {"quit dialog", "MainMenu", "PopupCanvas/Dialog/Panel", "PopupCanvas/Dialog", 0.2,
             [=] { popup()->displayApplicationQuitPopup(); }, [=] { popup()->OKPressed(); }},
            {"exit panel", "SelectLevel", "LevelCanvas/ExitPanel/Box", "LevelCanvas/ExitPanel", 0.5,
             [=] { selection()->ExitBtn(); }, [=] { selection()->NoBtn(); }},
        };
    }

    // Opens the panel and checks that it grows into place within `within` seconds.
    void expectPopIn(const Panel& p, Object* scaled, Object* hidden, double within, const char* when) {
        p.show();
        const std::vector<float> s = watch(scaled, hidden, 0.4);
        ASSERT_GE(s.size(), 10u) << p.what << when;
        EXPECT_LT(s.front(), 0.95f) << p.what << when << ": starts smaller";
        // Moving over several frames, not jumping to its size.
        const auto atSize = std::find_if(s.begin(), s.end(), [](float v) { return v >= 0.999f; });
        const size_t firstAtSize = size_t(atSize - s.begin());
        EXPECT_GE(firstAtSize, 4u) << p.what << when;
        EXPECT_LE(firstAtSize * kFrame, within) << p.what << when << ": reaches its size in time";
        EXPECT_NEAR(s.back(), 1.0f, 1e-4f) << p.what << when << ": settles at full size";
    }
};

TEST_F(PanelCases, EachPanelPopsInAndShrinksBeforeItIsSwitchedOff) {
    for (const Panel& p : panels()) {
        fresh();
        ASSERT_TRUE(open(p.scene)) << p.what;
        Object* scaled = find(p.scaled);
        Object* hidden = find(p.hidden);
        ASSERT_TRUE(scaled && hidden) << p.what;

        // The opening clip is a fifth of a second; a panel opened again first lets its
        // controller leave the closed state, a few frames more.
        expectPopIn(p, scaled, hidden, 0.21, "");

        p.close();
        const std::vector<float> s = watch(scaled, hidden, p.closeWait + 0.2);
        EXPECT_FALSE(hidden->activeSelf()) << p.what << ": switched off";
        ASSERT_GE(s.size(), size_t(p.closeWait / kFrame) - 1) << p.what << ": shown while it closes";
        EXPECT_LT(s.back(), 0.85f) << p.what << ": smaller on its last shown frame";
        EXPECT_LT(s.back(), s[s.size() / 2]) << p.what << ": still shrinking towards the end";

        // Opening it again brings it back to full size.
        expectPopIn(p, scaled, hidden, 0.3, " (again)");
        if (hidden != scaled) {
            EXPECT_FLOAT_EQ(hidden->localScale().x, 1.0f) << p.what << ": backdrop keeps its size";
        }
    }
}

TEST_F(PanelCases, ADialogReopenedWhileItClosesEndsAtFullSize) {
    ASSERT_TRUE(open("SelectLevel"));
    PopUpManager* popup = PopUpManager::instance.get();
    ASSERT_TRUE(popup);
    Object* panel = find("PopupCanvas/Dialog/Panel");
    popup->DisplayPopUp();
    run(0.3);
    popup->OKPressed();
    run(0.1);
    popup->displayApplicationQuitPopup();
    run(0.6);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_NEAR(settled(panel), 1.0f, 1e-4f);
}

TEST_F(PanelCases, ADialogOpenedWhileTheGameIsPausedStillPopsIn) {
    ASSERT_TRUE(open("SelectLevel"));
    engine().time().timeScale = 0;
    PopUpManager::instance.get()->DisplayPopUp();
    run(0.3);
    EXPECT_NEAR(settled(find("PopupCanvas/Dialog/Panel")), 1.0f, 1e-4f);
}

TEST_F(PanelMotion, TheFeedIconBreathesBetweenItsSizesWhileAnimatedAndRestsWhenNot) {
    ASSERT_TRUE(open("MainMenu"));
    Object* icon = find("CrossPromo/FeedIcon");
    ASSERT_TRUE(icon);
    icon->setActive(true);
    auto* animator = icon->getComponent<StateController>();
    ASSERT_TRUE(animator);
    animator->setBool("Animate", true);
    const std::vector<float> s = watch(icon, icon, 4.0);
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_NEAR(*lo, 0.85f, 0.005f);
    EXPECT_NEAR(*hi, 1.0f, 0.005f);
    // Two full breaths in four seconds: it turns back at the small end twice.
    int turns = 0;
    for (size_t k = 1; k + 1 < s.size(); ++k) turns += s[k] < s[k - 1] && s[k] <= s[k + 1];
    EXPECT_EQ(turns, 2);

    animator->setBool("Animate", false);
    run(0.1);
    EXPECT_FLOAT_EQ(settled(icon), 1.0f);
}

}  // namespace
}  // namespace sl
