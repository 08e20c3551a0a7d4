// [ui][layout] rect arithmetic, canvas scaling, and a live canvas on two phone screens.
#include "engine/ui/layout.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

#include <cmath>

namespace sl::test {
namespace {

// Compares to a thousandth of a pixel, because scaled rects such as 200 * 2/3 are not exact in
// float. The name tells table rows apart when one fails.
void expectRect(const Rect& got, const Rect& want, const char* name) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << name;
    EXPECT_NEAR(got.y, want.y, 1e-3) << name;
    EXPECT_NEAR(got.w, want.w, 1e-3) << name;
    EXPECT_NEAR(got.h, want.h, 1e-3) << name;
}

// One row of the resolve table. The layout is written as anchorMin, anchorMax, pivot, size,
// offset, and only size and offset are multiplied by scale; anchors are fractions of the parent.
struct LayoutCase {
    const char* name;
    Rect parent;
    float scale;
    RectLayout layout;
    Rect expected;
};

// The size is added to the span between the anchors, and the pivot is the point of the rect that
// the offset places. For the bottom-right corner the anchors give (1920, 1080), the offset moves
// that to (1880, 1040), and the pivot (1, 1) puts the rect's far corner there: 1880 - 200 = 1680
// and 1040 - 100 = 940. A negative size shrinks a stretched rect, 1920 - 20 = 1900, but never
// below zero.
TEST(UiLayout, RectsResolveFromAnchorsPivotSizeAndOffset) {
    const Rect hd{0, 0, 1920, 1080}, small{0, 0, 1280, 720};
    const float s = 720.0f / 1080.0f;
    const LayoutCase cases[] = {
        {"centred", hd, 1, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}}, {860, 490, 200, 100}},
        {"bottom-right corner", hd, 1, {{1, 1}, {1, 1}, {1, 1}, {200, 100}, {-40, -40}}, {1680, 940, 200, 100}},
        {"bottom-right, small phone",
         small,
         s,
         {{1, 1}, {1, 1}, {1, 1}, {200, 100}, {-40, -40}},
         {1280 - 40 * s - 200 * s, 720 - 40 * s - 100 * s, 200 * s, 100 * s}},
        {"stretched with a margin", hd, 1, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}}, {10, 10, 1900, 1060}},
        {"left half", hd, 1, {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0, 960, 1080}},
        {"inside an offset parent",
         {100, 50, 400, 200},
         1,
         {{0, 0}, {0, 0}, {0, 0}, {50, 20}, {10, 5}},
         {110, 55, 50, 20}},
        {"shrunk below nothing", hd, 1, {{0, 0}, {0, 0}, {0, 0}, {-50, -50}, {0, 0}}, {0, 0, 0, 0}},
    };
    for (const LayoutCase& c : cases) expectRect(c.layout.resolve(c.parent, c.scale), c.expected, c.name);
}

// Match 0 follows the width and 1 the height. At 2400x1080 the ratios are 1.25 and 1, and halfway
// gives sqrt(1.25), about 1.118; a plain average would give 1.125, which the tolerance tells
// apart. Where both ratios agree, as at 1280x720, match makes no difference.
TEST(UiLayout, CanvasScaleBlendsWidthAndHeightLogarithmically) {
    const Vec2 ref{1920, 1080};
    struct {
        Vec2 screen;
        float match, expected;
    } cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},  {{1280, 720}, 0.0f, 2.0f / 3}, {{1280, 720}, 1.0f, 2.0f / 3},
        {{2400, 1080}, 0.0f, 1.25f}, {{2400, 1080}, 1.0f, 1.0f},    {{2400, 1080}, 0.5f, std::sqrt(1.25f)},
        {{3840, 2160}, 0.5f, 2.0f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(canvasScale(c.screen, ref, c.match), c.expected, 1e-5)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// The smaller of the two ratios wins. At 1024x768 they are 0.533 and 0.711; the larger would make
// the reference 1365 pixels wide on a screen of 1024.
TEST(UiLayout, AnExpandingCanvasFitsTheWholeReferenceOnEveryShape) {
    const Vec2 ref{1920, 1080};
    struct {
        Vec2 screen;
        float expected;
    } cases[] = {{{1920, 1080}, 1.0f}, {{2400, 1080}, 1.0f}, {{1024, 768}, 1024.0f / 1920}, {{1280, 720}, 2.0f / 3}};
    for (auto& c : cases) {
        const float k = canvasExpandScale(c.screen, ref);
        EXPECT_NEAR(k, c.expected, 1e-5) << c.screen.x << "x" << c.screen.y;
        // The slack only absorbs float rounding, since one side of the reference fills the screen
        // exactly.
        EXPECT_LE(ref.x * k, c.screen.x + 1e-3f);
        EXPECT_LE(ref.y * k, c.screen.y + 1e-3f);
    }
}

// Insets run left, top, right, bottom. The strip is taken off both ends of the long side: 18:9, a
// ratio of 2, still gets none, while 2436x1125, about 2.17, does. The comparison is exact, so the
// insets must come out as whole pixels, and an empty screen must give none.
TEST(UiLayout, OnlyLongPhoneShapesLoseAStripAtBothEndsToTheCameraCutOut) {
    struct {
        Vec2 screen;
        SafeInsets expected;
    } cases[] = {
        {{1920, 1080}, {}},                // 16:9
        {{1024, 768}, {}},                 // 4:3 tablet
        {{2160, 1080}, {}},                // 18:9
        {{2400, 1080}, {97, 0, 97, 0}},    // 20:9
        {{2436, 1125}, {101, 0, 101, 0}},  // 19.5:9
        {{1080, 2400}, {0, 97, 0, 97}},    // held upright
        {{0, 0}, {}},
    };
    for (auto& c : cases) EXPECT_EQ(defaultSafeInsets(c.screen), c.expected) << c.screen.x << "x" << c.screen.y;
}

// [ui][image] how much of a rect a fill amount keeps, and which part.
TEST(UiImageFill, FillAmountsKeepTheRightPartOfTheRect) {
    // Twice as wide as high and away from the origin, so mixing up the axes or forgetting the
    // rect's position shows in the bounds.
    const Rect r{100, 100, 200, 100};
    struct {
        FillMethod method;
        int origin;
        float amount;
        Rect bounds;  // of everything drawn
    } cases[] = {
        {FillMethod::None, 0, 0.3f, {100, 100, 200, 100}},        // no fill method: all of it
        {FillMethod::Horizontal, 0, 0.25f, {100, 100, 50, 100}},  // from the left
        {FillMethod::Horizontal, 1, 0.25f, {250, 100, 50, 100}},  // from the right
        {FillMethod::Vertical, 0, 0.4f, {100, 160, 200, 40}},     // from the bottom
        {FillMethod::Vertical, 1, 0.4f, {100, 100, 200, 40}},     // from the top
        {FillMethod::Radial, 0, 0.25f, {200, 100, 100, 50}},      // a quarter clockwise from twelve
        {FillMethod::Radial, 1, 0.25f, {100, 100, 100, 50}},      // a quarter anticlockwise
        {FillMethod::Radial, 0, 1.0f, {100, 100, 200, 100}},
    };
    for (auto& c : cases) {
        DrawList2D list;
        appendFilled(list, r, 7, Color::white(), c.method, c.origin, c.amount, {});
        // Fatal, because with nothing drawn the bounds below would keep their starting values and
        // mean nothing.
        ASSERT_FALSE(list.items().empty());
        // The bounds start inside out, so the first rect drawn replaces all four.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, area = 0;
        for (const Draw2D& d : list.items()) {
            x0 = std::min(x0, d.rect.x), y0 = std::min(y0, d.rect.y);
            x1 = std::max(x1, d.rect.x + d.rect.w), y1 = std::max(y1, d.rect.y + d.rect.h);
            // Summing areas also catches pieces that overlap or leave gaps, which the bounds alone
            // would miss.
            area += d.rect.w * d.rect.h;
            // Texture coordinates follow the part of the rect drawn.
            EXPECT_NEAR(d.uv0.x, (d.rect.x - r.x) / r.w, 1e-5);
            // For the top 0.4 of the rect the lower edge is at y 140, so v ends at (140 - 100) /
            // 100 = 0.4: the image is cut off, not squeezed.
            EXPECT_NEAR(d.uv1.y, (d.rect.y + d.rect.h - r.y) / r.h, 1e-5);
        }
        // Without a fill method the amount is ignored: the row with 0.3 still covers the whole
        // rect.
        const float amount = c.method == FillMethod::None ? 1.0f : c.amount;
        EXPECT_NEAR(area / (r.w * r.h), amount, 0.02f) << int(c.method) << "/" << c.origin;
        if (c.method == FillMethod::Radial && c.amount < 1) {
            // The radial sweep is stepped by cells: allow one cell at the edges.
            EXPECT_NEAR(x0, c.bounds.x, r.w / 24 + 0.01f);
            // A cell here is 100 / 24, about 4.2 pixels high, and 200 / 24, about 8.3 wide, so
            // each axis has its own tolerance.
            EXPECT_NEAR(y0, c.bounds.y, r.h / 24 + 0.01f);
            EXPECT_NEAR(x1, c.bounds.x + c.bounds.w, r.w / 24 + 0.01f);
            EXPECT_NEAR(y1, c.bounds.y + c.bounds.h, r.h / 24 + 0.01f);
        } else {
            expectRect({x0, y0, x1 - x0, y1 - y0}, c.bounds, "fill bounds");
        }
    }
    // An amount of zero must add no item at all, not one of zero width.
    DrawList2D empty;
    appendFilled(empty, r, 0, Color::white(), FillMethod::Horizontal, 0, 0, {});
    EXPECT_TRUE(empty.items().empty());
}

// These tests build real canvases and call ui->layout() directly, so no frame has to run. Rects
// change only at the next layout, hence a call after each change of screen, insets, scale or
// state.
class UiLayoutLive : public UiTest {};

TEST_F(UiLayoutLive, AHudFollowsTheScreenSize) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fire", "components": [
            {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
             "size": [200, 100], "offset": [-40, -40]},
            {"type": "Image"}],
         "children": [{"name": "Icon", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -20]},
            {"type": "Image"}]}]},
        {"name": "Bar", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                         "pivot": [0.5, 0], "size": [0, 60]}]}]})");
    auto* fire = engine.find("HUD/Fire")->getComponent<UiRect>();
    auto* icon = engine.find("HUD/Fire/Icon")->getComponent<UiRect>();
    auto* bar = engine.find("HUD/Bar")->getComponent<UiRect>();

    ui->layout();
    expectRect(fire->screenRect(), {1680, 940, 200, 100}, "fire 1920x1080");
    expectRect(icon->screenRect(), {1690, 950, 180, 80}, "icon 1920x1080");
    expectRect(bar->screenRect(), {0, 0, 1920, 60}, "bar 1920x1080");

    renderer->setScreenSize({1280, 720});
    ui->layout();
    const float s = 2.0f / 3;
    // The right and bottom edges stay pinned and the margins scale too: 240 is the width 200 plus
    // the margin 40, 140 the height 100 plus 40. With s = 2/3 the left edge is at 1280 - 160 =
    // 1120.
    expectRect(fire->screenRect(), {1280 - 240 * s, 720 - 140 * s, 200 * s, 100 * s}, "fire 1280x720");
    // The icon is stretched over Fire with 20 taken off, 10 on each side, so it starts 230 units
    // from the right edge instead of 240.
    expectRect(icon->screenRect(), {1280 - 230 * s, 720 - 130 * s, 180 * s, 80 * s}, "icon 1280x720");
    expectRect(bar->screenRect(), {0, 0, 1280, 40}, "bar 1280x720");
}

TEST_F(UiLayoutLive, SafeAreaObjectsKeepClearOfTheCutOutAndBackdropsDoNot) {
    // An expanding canvas has scale 1 at 2400x1080, so the offsets add to the 97 pixel inset as
    // they stand.
    build(R"({"name": "HUD", "components": [{"type": "Canvas", "expand": true}], "children": [
        {"name": "Backdrop", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                              "size": [0, 0]}]},
        {"name": "Back", "components": [{"type": "UiRect", "safeArea": true, "anchorMin": [0, 0], "anchorMax": [0, 0],
                                          "pivot": [0, 0], "size": [200, 100], "offset": [20, 20]}]},
        {"name": "Controls", "components": [{"type": "UiRect", "safeArea": true, "anchorMin": [0, 0],
                                              "anchorMax": [1, 1], "size": [0, 0]}],
         "children": [{"name": "Fire", "components": [{"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                                        "pivot": [1, 1], "size": [200, 200], "offset": [-40, -40]}]}]}]})");
    auto rect = [&](const char* n) { return engine.find(n)->getComponent<UiRect>()->screenRect(); };
    renderer->setScreenSize({2400, 1080});
    ui->layout();
    expectRect(rect("HUD/Backdrop"), {0, 0, 2400, 1080}, "the backdrop still fills the screen");
    expectRect(rect("HUD/Back"), {97 + 20, 20, 200, 100}, "pinned to the safe area's corner");
    expectRect(rect("HUD/Controls"), {97, 0, 2400 - 2 * 97, 1080}, "a safe container");
    // Fire does not ask for the safe area itself; it keeps clear because its parent's rect does.
    // Its right edge is at 2400 - 97 - 40 = 2263.
    expectRect(rect("HUD/Controls/Fire"), {2400 - 97 - 240, 1080 - 240, 200, 200}, "and what is pinned inside it");
    // A platform that reports its own cut-out wins over the guess; 16:9 has none to guess.
    ui->setSafeInsets({0, 0, 120, 30});
    ui->layout();
    // The reported insets replace the guess rather than add to it: the left edge goes back from 97
    // to 0.
    expectRect(rect("HUD/Controls"), {0, 0, 2400 - 120, 1080 - 30}, "the platform's insets");
    ui->setSafeInsets({});
    renderer->setScreenSize({1920, 1080});
    ui->layout();
    expectRect(rect("HUD/Back"), {20, 20, 200, 100}, "16:9 keeps the whole screen");
}

TEST_F(UiLayoutLive, AScaledPanelShrinksAboutItsPivotWithEverythingInIt) {
    build(R"({"name": "Popups", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "scale": [0.5, 0.5, 1], "components": [
            {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [800, 400]}],
         "children": [{"name": "Button", "components": [
            {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "size": [200, 100], "offset": [20, -20]}]}]}]})");
    ui->layout();
    // Centred 800x400 at half size: 400x200 about the screen centre; the button (bottom left,
    // 20 in) and its margins shrink with it.
    expectRect(engine.find("Popups/Panel")->getComponent<UiRect>()->screenRect(), {760, 440, 400, 200}, "panel");
    // The panel's lower left corner is at (760, 640). The margin of 20 counts as 10 and the button
    // as 100x50, so it starts at x 770 and y 640 - 10 - 50 = 580.
    expectRect(engine.find("Popups/Panel/Button")->getComponent<UiRect>()->screenRect(), {770, 580, 100, 50}, "button");
    engine.find("Popups/Panel")->setLocalScale({1, 1, 1});
    ui->layout();
    // Back at full scale the panel is 800x400 about the same centre, (960, 540), so the earlier
    // shrinking left nothing behind in the layout.
    expectRect(engine.find("Popups/Panel")->getComponent<UiRect>()->screenRect(), {560, 340, 800, 400},
               "panel at rest");
}

TEST_F(UiLayoutLive, HiddenBranchesAndDisabledCanvasesAreNotLaidOut) {
    Object* root = build(R"({"name": "Menu", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shown", "components": [{"type": "Image"}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Image"}]}]})");
    ui->layout();
    EXPECT_TRUE(engine.find("Menu/Shown")->getComponent<Image>()->onScreen());
    EXPECT_FALSE(root->findChild("Hidden")->getComponent<Image>()->onScreen());
    // Only the canvas component is switched off; the objects stay active. Shown was on screen
    // after the first layout, so the next one must clear that state, not just skip the branch.
    root->getComponent<Canvas>()->setEnabled(false);
    ui->layout();
    EXPECT_FALSE(engine.find("Menu/Shown")->getComponent<Image>()->onScreen());
}

}  // namespace
}  // namespace sl::test
