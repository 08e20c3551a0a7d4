// [ui] Round controls: a circle draws as one disc in the middle of its rect, a rounded rect as
// nine parts that cover it exactly, and a held button's image shrinks about its centre.
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace sl::test {
namespace {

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
    const Rect disc = renderer->ui().items()[0].rect;
    EXPECT_EQ(disc.w, 100);
    EXPECT_EQ(disc.h, 100);
    EXPECT_EQ(disc.x, 100);  // centred across the wider rect
    EXPECT_NE(renderer->ui().items()[0].texture, 0u);

    renderer->ui().clear();
    engine.find("HUD/Dot")->getComponent<Image>()->shape = ImageShape::Rounded;
    float area = 0;
    for (const Draw2D& d : drawn()) area += d.rect.w * d.rect.h;
    EXPECT_EQ(renderer->ui().items().size(), 9u);
    EXPECT_FLOAT_EQ(area, 300 * 100);
}

TEST_F(UiShapes, AHeldButtonsImageShrinksAboutItsCentre) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fire", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                         "size": [200, 200], "offset": [100, 100]},
                                        {"type": "Image", "shape": "Circle", "pressedScale": 0.9},
                                        {"type": "Button"}]}]})");
    const Rect up = drawn().at(0).rect;
    renderer->ui().clear();
    engine.find("HUD/Fire")->getComponent<Button>()->keyDown();
    const Rect down = drawn().at(0).rect;
    EXPECT_FLOAT_EQ(down.w, up.w * 0.9f);
    EXPECT_FLOAT_EQ(down.x + down.w / 2, up.x + up.w / 2);
    EXPECT_FLOAT_EQ(down.y + down.h / 2, up.y + up.h / 2);
}

TEST_F(UiShapes, ACaptionStandsInForItsIconOnlyWhileTheIconFontIsMissing) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Caption", "components": [{"type": "UiRect", "size": [400, 100]},
                                           {"type": "Text", "text": "FIRE", "onlyWithoutIcons": true}]}]})");
    const size_t drawnNow = drawn().size();
    if (ui->fonts().has(FontFace::Icon))
        EXPECT_EQ(drawnNow, 0u) << "the icon says it";
    else
        EXPECT_GT(drawnNow, 0u) << "no icon font: the caption is all the button shows";

    // A build without the packaged art: no icon face, the text face still there.
    const std::string saved = artDir();
    setArtDir("/nonexistent-art");
    FontLibrary bare(std::string(SL_ASSETS_DIR) + "/fonts");
    setArtDir(saved);
    EXPECT_FALSE(bare.has(FontFace::Icon));
    EXPECT_NE(bare.regular(FontFace::Icon), nullptr) << "falls back to the text face";
}

}  // namespace
}  // namespace sl::test
