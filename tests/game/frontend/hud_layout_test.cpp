// [frontend][controls] The control editor over the shipped mission HUD: a dragged control stays
// where it was put across runs, cannot leave the screen or land on another control, resizes
// from its corner, is kept per screen shape and mirrored for left-handed play; "Reset layout"
// and a damaged stored layout both give the scene's own placement back. A moved button is still
// pressed by what it is bound to.
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/HudLayout.h"
#include "game/player/FPSPlayerController.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sl {
namespace {

// One run of the mission scene on a screen of the given size, over a profile kept by the test.
struct Mission {
    Engine engine;
    Input* input = nullptr;
    HudLayout* hud = nullptr;
    ControlEditor* editor = nullptr;

    Mission(Store& store, Vec2 screen) {
        EXPECT_TRUE(test::prepareShippedGame(engine, store, 1, 200.0f));
        store.setInt("settingsDone8", 2000);
        // Settings a test saved beforehand, such as left-handed play, are taken from the store
        // here, before the scene is loaded, and replace those of the previous run.
        GameSettings::reload(store);
        installPhysics(engine);
        input = installInput(engine, std::string(SL_ASSETS_DIR) + "/config/bindings.json");
        // The cast relies on this call installing a NullRenderer; a different renderer here would
        // make it undefined.
        static_cast<NullRenderer&>(installRenderer(engine, true, int(screen.x), int(screen.y))).setScreenSize(screen);
        installUi(engine);
        EXPECT_TRUE(engine.switchSceneNow("MainGame")) << engine.lastSceneError();
        frames(3);
        // Past the intro: the HUD is up.
        if (Object* accept = engine.find("MainGameUI/TyperWriterPanel/AcceptButton"))
            accept->getComponent<Button>()->click();
        frames(3);
        hud = engine.findOfType<HudLayout>();
        // Of several editors the last one found is kept, and with none the pointer stays null.
        for (ControlEditor* e : engine.findAllOfType<ControlEditor>(true)) editor = e;
    }
    void frames(int n) { engine.runFrames(n, 1.0 / 60.0); }
    Vec2 screen() const { return UiSystem::of(engine)->screenSize(); }
    int index(const char* name) const {
        for (size_t i = 0; i < hud->controls.size(); ++i)
            if (hud->controls[i]->name() == name) return int(i);
        return -1;
    }
    // The rectangle is in fractions of the screen and in right-handed terms, even when the HUD is
    // mirrored. The name must exist: index() gives -1 for an unknown one, which becomes a huge
    // subscript.
    Rect at(const char* name) const { return hud->current()[size_t(index(name))]; }
    // Unlike at(), this is where the control is really drawn, in pixels and after mirroring. One
    // frame runs first so that a changed layout has reached the UiRect.
    Rect pixels(const char* name) const {
        frames_const();
        return hud->controls[size_t(index(name))]->getComponent<UiRect>()->screenRect();
    }
    // Lets pixels() be const although it advances the engine. The cast is sound as long as the
    // Mission itself is not declared const.
    void frames_const() const { const_cast<Mission*>(this)->frames(1); }
    // A finger on the control's centre (or corner) dragged by `by` pixels.
    void drag(const char* name, Vec2 by, bool corner = false) {
        const Rect f = at(name);
        const Vec2 s = screen();
        // The corner grip is taken 90% of the way across and down, still inside the control. A
        // control at 0.5, 0.5 sized 0.1 by 0.2 on 1920x1080 is gripped at 0.59 * 1920 = 1132.8 and
        // 0.68 * 1080 = 734.4.
        const Vec2 from = corner ? Vec2{(f.x + f.w * 0.9f) * s.x, (f.y + f.h * 0.9f) * s.y}
                                 : Vec2{(f.x + f.w / 2) * s.x, (f.y + f.h / 2) * s.y};
        editor->grab(from);
        // Every step gives the finger's absolute position, not an increment: a drag of -200 passes
        // -25, -50 and so on to -200. The steps in between give the editor places to stop at when
        // the end of the drag is not allowed.
        for (int k = 1; k <= 8; ++k) editor->drag(from + by * (k / 8.0f));
        editor->release();
        frames(1);
    }
};

class HudLayoutTest : public ::testing::Test {
protected:
    // The store dies with the fixture, so the global pointer is cleared first. The missions are
    // locals of the test body and are gone by now.
    void TearDown() override { setStore(nullptr); }
    Store store;
};

bool overlapping(const Rect& a, const Rect& b) {
    // The comparisons are strict, so rectangles that merely touch do not overlap: one ending at 10
    // and one starting at 10 give 10 < 10, which is false.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(HudLayoutTest, TheScenesOwnLayoutIsWithinTheRulesAtEveryShapeForEitherHand) {
    // The shapes are 16:9, 20:9, 16:9 at a lower resolution, and 4:3.
    const Vec2 shapes[] = {{1920, 1080}, {2400, 1080}, {1280, 720}, {1024, 768}};
    for (bool left : {false, true}) {
        GameSettings g;
        g.leftHanded = left;
        // Saved before the Mission is built, because its constructor is what reloads the settings.
        g.save(store);
        for (Vec2 screen : shapes) {
            SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << (left ? " left-handed" : ""));
            Mission run(store, screen);
            ASSERT_NE(run.hud, nullptr);
            ASSERT_TRUE(run.hud->ready());
            EXPECT_EQ(run.hud->controls.size(), 14u);
            for (size_t i = 0; i < run.hud->defaults().size(); ++i)
                EXPECT_TRUE(run.hud->allowed(int(i), run.hud->defaults()[i], run.hud->defaults()))
                    << run.hud->controls[i]->name();
            // Laid out on the screen: every control and readout clear of the cut-out, no readout
            // under a control (the look pad aside), and a thumb-sized target for every button.
            const Rect safe = UiSystem::of(run.engine)->safeArea();
            // Half a pixel of slack absorbs rounding from fractions to pixels.
            auto inside = [&](const Rect& r) {
                return r.x >= safe.x - 0.5f && r.y >= safe.y - 0.5f && r.x + r.w <= safe.x + safe.w + 0.5f &&
                       r.y + r.h <= safe.y + safe.h + 0.5f;
            };
            run.frames(1);
            std::vector<std::pair<std::string, Rect>> buttons;
            for (const ObjectRef& c : run.hud->controls) {
                const Rect r = c->getComponent<UiRect>()->screenRect();
                // The look pad is meant to reach past the safe area, so it skips these checks and
                // gets its own below. It also stays out of the buttons list, since readouts may
                // lie over it.
                if (c.get() == run.hud->lookArea.get()) continue;
                EXPECT_TRUE(inside(run.hud->toPixels(run.hud->defaults()[size_t(run.hud->indexOf(c.get()))])))
                    << c->name() << " (hidden ones too)";
                // A hidden control has only its default placement checked. Its size and any
                // overlap with readouts are not tested.
                if (!c->activeSelf()) continue;
                EXPECT_TRUE(inside(r)) << c->name();
                // About 48 dp: on a phone (some 68 mm across its short side) nearly an eighth of
                // it, on a 4:3 tablet (some 150 mm) a sixteenth.
                const float least = screen.x / screen.y < 1.5f ? 0.06f : 0.115f;
                // At 1920x1080 the ratio is 1.78, so the shorter side needs 0.115 * 1080 = 124.2
                // pixels less the half; at 1024x768 it is 1.33 and 0.06 * 768 = 46.1 are enough.
                EXPECT_GE(std::min(r.w, r.h), least * screen.y - 0.5f) << c->name();
                buttons.push_back({c->name(), r});
            }
            const Rect pad = run.hud->lookArea->getComponent<UiRect>()->screenRect();
            // The pad's outer edge is its left one in left-handed play, expected at 0, and its
            // right one otherwise, expected at the screen's width.
            EXPECT_NEAR(left ? pad.x : pad.x + pad.w, left ? 0 : screen.x, 1.0f)
                << "the look pad runs on to the screen's edge, past the cut-out";
            EXPECT_NEAR(pad.y + pad.h, screen.y, 1.0f);
            for (const ObjectRef& o : run.hud->readouts) {
                if (!o->activeInHierarchy()) continue;
                const Rect r = o->getComponent<UiRect>()->screenRect();
                EXPECT_TRUE(inside(r)) << o->name();
                for (const auto& [name, b] : buttons) EXPECT_FALSE(overlapping(r, b)) << o->name() << " under " << name;
            }
        }
    }
}

TEST_F(HudLayoutTest, ADraggedControlStaysWhereItWasPutAcrossRuns) {
    Rect moved;
    {
        Mission run(store, {1920, 1080});
        run.editor->EditPressed();
        ASSERT_TRUE(run.editor->editing());
        const Rect before = run.at("JumpButton");
        run.drag("JumpButton", {-200, -300});
        moved = run.at("JumpButton");
        // The drag is in pixels and the layout in fractions, so 200 pixels to the left are 200 /
        // 1920 = 0.104 and 300 upwards are 300 / 1080 = 0.278.
        EXPECT_NEAR(moved.x, before.x - 200.0f / 1920, 1e-3f);
        EXPECT_NEAR(moved.y, before.y - 300.0f / 1080, 1e-3f);
        const Rect px = run.pixels("JumpButton");
        EXPECT_NEAR(px.x, moved.x * 1920, 1.0f) << "the button itself moved";
    }
    // The first run ended with its block, so the position can only have come from the store. The
    // test makes no call to save it; the drag's release has to be enough.
    Mission again(store, {1920, 1080});
    const Rect r = again.at("JumpButton");
    EXPECT_NEAR(r.x, moved.x, 1e-3f);
    EXPECT_NEAR(r.y, moved.y, 1e-3f);
    // Another screen shape has a layout of its own.
    Mission wide(store, {2400, 1080});
    // Compared with this shape's own defaults, since the position stored for 1920x1080 must not
    // carry over.
    EXPECT_NEAR(wide.at("JumpButton").x, wide.hud->defaults()[size_t(wide.index("JumpButton"))].x, 1e-4f);
}

TEST_F(HudLayoutTest, AControlCannotLeaveTheScreenOrLandOnAnother) {
    Mission run(store, {1920, 1080});
    run.editor->EditPressed();
    run.drag("PauseButton", {5000, -5000});  // far off the top right
    const Rect p = run.at("PauseButton");
    EXPECT_GE(p.y, HudLayout::kMargin - 1e-4f);
    EXPECT_LE(p.x + p.w, 1 - HudLayout::kMargin + 1e-4f);
    EXPECT_TRUE(run.hud->valid(run.hud->current()));

    const Rect jump = run.at("JumpButton"), fire = run.at("FireButton");
    // This is the way from the jump button's centre to the fire button's, turned into pixels.
    // Followed to the end it would put one squarely on the other, so a clear result means that the
    // drag was stopped.
    const Vec2 onto{(fire.x + fire.w / 2 - jump.x - jump.w / 2) * 1920,
                    (fire.y + fire.h / 2 - jump.y - jump.h / 2) * 1080};
    run.drag("JumpButton", onto);
    const Rect after = run.at("JumpButton");
    const bool overlap = after.x < fire.x + fire.w && fire.x < after.x + after.w && after.y < fire.y + fire.h &&
                         fire.y < after.y + after.h;
    EXPECT_FALSE(overlap) << "it stops where it last fitted";
    EXPECT_TRUE(run.hud->valid(run.hud->current()));

    const Rect small = run.at("ReloadButton");
    run.drag("ReloadButton", {-400, -400}, true);  // corner dragged in: smaller, but still tappable
    EXPECT_LT(run.at("ReloadButton").w, small.w);
    // The minimum is checked on the height, as a fraction of the screen's height, with a little
    // slack for float rounding.
    EXPECT_GE(run.at("ReloadButton").h, HudLayout::kMinSize - 1e-4f);
    EXPECT_TRUE(run.hud->valid(run.hud->current()));
}

TEST_F(HudLayoutTest, ResetAndADamagedStoredLayoutGiveTheDefaultsBack) {
    {
        Mission run(store, {1920, 1080});
        run.editor->EditPressed();
        run.drag("ActionButton", {0, -250});
        run.editor->ResetPressed();
        EXPECT_NEAR(run.at("ActionButton").y, run.hud->defaults()[size_t(run.index("ActionButton"))].y, 1e-5f);
        // Reset removes the stored key; it does not write the default into it.
        EXPECT_FALSE(store.has(HudLayout::key({1920, 1080}, "ActionButton")));
    }
    const struct {
        const char* value;
    } damaged[] = {{"garbage"}, {"0.5 0.5 nan 0.1"}, {"-0.4 0.2 0.1 0.1"}, {"0.8 0.8 0.1 0.1 extra"}};
    // The values fail in different ways: no numbers at all, a nan among good ones, a position off
    // the screen, and a fifth word after four valid numbers.
    for (const auto& d : damaged) {
        store.setString(HudLayout::key({1920, 1080}, "FireButton"), d.value);
        store.flush();
        // The capture has to be in place before the mission is built, since the stored layout is
        // read while the scene comes up.
        log::Capture capture;
        Mission run(store, {1920, 1080});
        // One damaged entry gives exactly one log line, not one for each control.
        EXPECT_EQ(capture.count("damaged"), 1u) << d.value;
        // Every control is compared, so damage to one entry must not shift the others either.
        for (size_t i = 0; i < run.hud->current().size(); ++i)
            EXPECT_NEAR(run.hud->current()[i].x, run.hud->defaults()[i].x, 1e-5f) << d.value;
    }
}

TEST_F(HudLayoutTest, LeftHandedMirrorsTheHudAndAMovedButtonStillPressesByItsBinding) {
    GameSettings g;
    g.leftHanded = true;
    g.save(store);
    Mission run(store, {1920, 1080});
    const Rect fire = run.at("FireButton");
    const Rect px = run.pixels("FireButton");
    // The mirrored left edge is one minus the right edge: a button at 0.8 and 0.1 wide would land
    // at 1 - 0.8 - 0.1 = 0.1, which is 192 pixels. The stored layout itself is not rewritten.
    EXPECT_NEAR(px.x, (1 - fire.x - fire.w) * 1920, 1.0f) << "the fire button is on the left";
    const Rect stick = run.pixels("MoveStick");
    EXPECT_GT(stick.x, 960) << "and the stick on the right";
    // A tap where the fire button now is fires.
    auto* controller = run.engine.findOfType<FPSPlayerController>();
    ASSERT_NE(controller, nullptr);
    const Vec2 c{px.x + px.w / 2, px.y + px.h / 2};
    // The touch goes in through Input at the button's new centre, so the whole way from the finger
    // to fireHold is tested and not just the drawing. Each phase needs a frame to take effect.
    run.input->injectTouch(3, TouchPhase::Began, c);
    run.frames(1);
    EXPECT_TRUE(controller->fireHold);
    run.input->injectTouch(3, TouchPhase::Ended, c);
    run.frames(1);
    EXPECT_FALSE(controller->fireHold);
}

TEST_F(HudLayoutTest, LeftHandedMovesTheReadoutsToTheOtherSideToo) {
    const char* readouts[] = {"MainGameUI/HUD/AmmoText", "MainGameUI/HUD/KillCounter", "MainGameUI/HUD/HealthText",
                              "MainGameUI/MiniMap"};
    std::vector<Rect> right;
    {
        // The right-handed places are measured first and serve as the reference. The block ends
        // this run before the setting changes.
        Mission run(store, {2400, 1080});
        for (const char* r : readouts) right.push_back(run.engine.find(r)->getComponent<UiRect>()->screenRect());
    }
    GameSettings g;
    g.leftHanded = true;
    g.save(store);
    Mission run(store, {2400, 1080});
    run.frames(1);
    for (size_t i = 0; i < std::size(readouts); ++i) {
        const Rect l = run.engine.find(readouts[i])->getComponent<UiRect>()->screenRect();
        // A readout keeps its width and its distance from the edge, only on the other side: one at
        // 2000 and 300 wide would move to 2400 - 2000 - 300 = 100. The height on the screen does
        // not change.
        EXPECT_NEAR(l.x, 2400 - right[i].x - right[i].w, 1.0f) << readouts[i];
        EXPECT_NEAR(l.y, right[i].y, 1.0f) << readouts[i];
    }
    // Right-aligned ammunition reads from the left edge now, and the kills from the right.
    EXPECT_EQ(run.engine.find(readouts[0])->getComponent<Text>()->alignment, TextAlign::Left);
    // Alignment has to flip with the position, or a text whose length changes would grow from the
    // wrong side of its box.
    EXPECT_EQ(run.engine.find(readouts[1])->getComponent<Text>()->alignment, TextAlign::Right);
    // Back to right-handed without leaving the mission: everything returns.
    g.leftHanded = false;
    g.save(store);
    // Here no new Mission is built to reload the settings, so the test does it, and the running
    // HUD must follow within the next two frames.
    GameSettings::reload(store);
    run.frames(2);
    EXPECT_NEAR(run.engine.find(readouts[0])->getComponent<UiRect>()->screenRect().x, right[0].x, 1.0f);
    EXPECT_EQ(run.engine.find(readouts[0])->getComponent<Text>()->alignment, TextAlign::Right);
}

}  // namespace
}  // namespace sl
