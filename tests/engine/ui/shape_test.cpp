// [ui] Round controls: a circle draws as one disc in the middle of its rect, a rounded rect as
// nine parts that cover it exactly, a held button's image shrinks about its centre, and a
// scope's frame covers all but its round lens.
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/scope_mask.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace sl::test {
namespace {

// Builds small canvases from JSON and checks the rectangles and textures of the 2D draws they
// give, without looking at pixels. A test calls build() and then drawn(), which runs the UI's late
// frame and hands back the renderer's draw list. Tests that draw twice clear that list in between,
// so that the second result holds one pass only. Components may be changed directly between
// passes, and the next pass shows the change.
class UiShapes : public UiTest {
protected:
    const std::vector<Draw2D>& drawn() {
        ui->lateFrame(engine);
        return renderer->ui().items();
    }
};

TEST_F(UiShapes, CirclesSitInTheMiddleAndRoundedRectsCoverTheirRect) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dot", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "size": [300, 100], "offset": [0, 0]},
                                       {"type": "Image", "shape": "Circle"}]}]})");
    ASSERT_EQ(drawn().size(), 1u);
    // The disc takes the shorter side as its diameter: in a 300 x 100 rect it is 100 across and
    // starts at x = (300 - 100) / 2 = 100.
    const Rect disc = renderer->ui().items()[0].rect;
    EXPECT_EQ(disc.w, 100);
    EXPECT_EQ(disc.h, 100);
    EXPECT_EQ(disc.x, 100);  // centred across the wider rect
    EXPECT_NE(renderer->ui().items()[0].texture, 0u);

    // Without this the disc from the first pass would be counted among the nine parts and add to
    // their area.
    renderer->ui().clear();
    engine.find("HUD/Dot")->getComponent<Image>()->shape = ImageShape::Rounded;
    float area = 0;
    for (const Draw2D& d : drawn()) area += d.rect.w * d.rect.h;
    EXPECT_EQ(renderer->ui().items().size(), 9u);
    // Nine parts make a 3 x 3 grid. A gap alone would bring the sum below 30000 and an overlap
    // alone would push it above.
    EXPECT_FLOAT_EQ(area, 300 * 100);
}

TEST_F(UiShapes, AHeldButtonsImageShrinksAboutItsCentre) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fire", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                         "size": [200, 200], "offset": [100, 100]},
                                        {"type": "Image", "shape": "Circle", "pressedScale": 0.9},
                                        {"type": "Button"}]}]})");
    // The rect is copied out, because the list it comes from is cleared on the next line.
    const Rect up = drawn().at(0).rect;
    renderer->ui().clear();
    // Pressing through keyDown() needs no finger position and no input frame; the next draw picks
    // up the pressed state.
    engine.find("HUD/Fire")->getComponent<Button>()->keyDown();
    const Rect down = drawn().at(0).rect;
    // The 200-unit image shrinks to 180 and its left edge moves from 100 to 110, which leaves the
    // centre at 200.
    EXPECT_FLOAT_EQ(down.w, up.w * 0.9f);
    EXPECT_FLOAT_EQ(down.x + down.w / 2, up.x + up.w / 2);
    EXPECT_FLOAT_EQ(down.y + down.h / 2, up.y + up.h / 2);
}

TEST_F(UiShapes, ACaptionStandsInForItsIconOnlyWhileTheIconFontIsMissing) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Caption", "components": [{"type": "UiRect", "size": [400, 100]},
                                           {"type": "Text", "text": "FIRE", "onlyWithoutIcons": true}]}]})");
    // Whether the icon face exists depends on the art this build has, so the test asks the font
    // library and accepts the outcome that fits.
    const size_t drawnNow = drawn().size();
    if (ui->fonts().has(FontFace::Icon))
        EXPECT_EQ(drawnNow, 0u) << "the icon says it";
    else
        EXPECT_GT(drawnNow, 0u) << "no icon font: the caption is all the button shows";

    // A build without the packaged art: no icon face, the text face still there.
    const std::string saved = artDir();
    // The art folder is shared state. It is changed only while the library is constructed and put
    // back before the checks, so later tests find the usual folder.
    setArtDir("/nonexistent-art");
    FontLibrary bare(std::string(SL_ASSETS_DIR) + "/fonts");
    setArtDir(saved);
    EXPECT_FALSE(bare.has(FontFace::Icon));
    // A face that is not null does not prove that icons exist, since the text face stands in;
    // has() is the call that tells the two apart.
    EXPECT_NE(bare.regular(FontFace::Icon), nullptr) << "falls back to the text face";
}

TEST_F(UiShapes, AScopeFrameCoversEverythingButItsRoundLens) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Sight", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                          "size": [400, 200], "offset": [0, 0]},
                                         {"type": "ScopeMask", "lensRatio": 0.9, "raycastTarget": false}]}]})");
    const std::vector<Draw2D>& draws = drawn();
    const Rect r = engine.find("HUD/Sight")->getComponent<ScopeMask>()->screenRect();
    // With a 400 x 200 rect the lens is 0.9 * 200 = 180 across and starts at x = (400 - 180) / 2 =
    // 110. The shorter side sets its size.
    const Rect lens = ScopeMask::lensSquare(r, 0.9f);
    EXPECT_FLOAT_EQ(lens.w, r.h * 0.9f);
    EXPECT_FLOAT_EQ(lens.x + lens.w / 2, r.x + r.w / 2);
    const Vec2 c{lens.x + lens.w / 2, lens.y + lens.h / 2};
    const float rad = lens.w / 2;
    // Solid draws: the frame and the reticle. The round edge itself is a texture over the lens square.
    float frameArea = 0;
    int overOpenGlass = 0, overCorner = 0, lensTextures = 0;
    // Half the radius along both axes is about 0.71 of the radius from the centre, so the point is
    // well inside the round edge.
    const Vec2 glass = c + Vec2(rad * 0.5f, rad * 0.5f);  // inside the lens, off the hairs and posts
    const Vec2 corner{r.x + 2, r.y + 2};
    for (const Draw2D& d : draws) {
        if (d.texture) {
            // Textured draws are counted only when they match the lens square in x and width; the
            // comparison adds 1 or 0.
            lensTextures += d.rect.x == lens.x && d.rect.w == lens.w;
            continue;
        }
        overOpenGlass += d.rect.contains(glass);
        overCorner += d.rect.contains(corner);
        // A draw belongs to the frame when it lies wholly to one side of the lens square. Reticle
        // pieces inside the square fail all four tests and stay out of the area.
        const bool outsideLens = d.rect.x >= lens.x + lens.w || d.rect.x + d.rect.w <= lens.x ||
                                 d.rect.y >= lens.y + lens.h || d.rect.y + d.rect.h <= lens.y;
        if (outsideLens) frameArea += d.rect.w * d.rect.h;
    }
    EXPECT_EQ(overOpenGlass, 0) << "nothing solid over the open glass";
    // Exactly one solid part covers the corner, so the frame's parts do not overlap there.
    EXPECT_EQ(overCorner, 1);
    // The frame must fill 400 * 200 - 180 * 180 = 47600 square units.
    EXPECT_NEAR(frameArea, r.w * r.h - lens.w * lens.h, 1.0f) << "the frame meets the lens square on every side";
    EXPECT_GE(lensTextures, 2) << "the rim and the round cut-out over the lens";
}

}  // namespace
}  // namespace sl::test
