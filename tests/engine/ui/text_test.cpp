// [ui][text] rich-text tags, layout of glyphs, and the text widget's draws.
#include "engine/ui/text.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "ui_fixture.h"

namespace sl::test {
namespace {

// Follows text through its three stages: markup becomes runs of equal formatting, runs become
// positioned glyph quads in a box, and the Text widget turns its glyphs into draws. The parsing
// tests need no engine, while the layout and widget tests use the fixture's fonts. Layouts are
// mostly judged by line counts, order and shifts measured against another layout, so the checks do
// not hard-code the width of a glyph. The last test makes sure that a bad alignment stops the
// build with a useful message.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// Tag names ignore case, and colours may be quoted. An unknown tag stays in the text, but a closer
// of a known kind is dropped even with nothing open: "<color=nonsense>x</color>" keeps its opener
// and loses its closer.
TEST(UiRichText, TagsBecomeFormattingAndNeverText) {
    struct Case {
        const char* markup;
        const char* plain;
        size_t runs;
    } cases[] = {
        {"plain", "plain", 1},
        {"<color=red> <b>11</b> </color>", " 11 ", 3},
        {"<color=#00ff00>go</color> now", "go now", 2},
        {"<COLOR=\"#0f0\">go</COLOR>", "go", 1},
        {"<b>bold <i>both</i></b>", "bold both", 2},
        {"<size=50>big</size> small", "big small", 2},
        {"unclosed <b>bold", "unclosed bold", 2},
        {"stray </b></color> closers", "stray  closers", 1},
        {"I <3 you, a < b > c", "I <3 you, a < b > c", 1},
        {"<color=nonsense>x</color>", "<color=nonsense>x", 1},
        {"<unknown>kept</unknown>", "<unknown>kept</unknown>", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripRichText(c.markup), c.plain) << c.markup;
        // A new run starts only where the formatting changes. The red example has three, a space,
        // the bold 11 and a space, while stray closers change nothing and leave one.
        EXPECT_EQ(parseRichText(c.markup, kWhite).size(), c.runs) << c.markup;
    }
}

TEST(UiRichText, RunsCarryColourBoldAndSize) {
    // The alpha byte 80 is 128 in decimal, hence 128 / 255. The bold run inherits the colour
    // around it, and the last run is white again because the colour was closed before it.
    auto runs = parseRichText("a<color=#ff000080>b<b>c</b></color><size=20>d</size>", kWhite);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].color, kWhite);
    EXPECT_NEAR(runs[1].color.r, 1, 1e-6);
    EXPECT_NEAR(runs[1].color.g, 0, 1e-6);
    EXPECT_NEAR(runs[1].color.a, 128 / 255.0, 1e-6);
    EXPECT_FALSE(runs[1].bold);
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].color, runs[1].color);
    EXPECT_EQ(runs[3].size, 20);
    EXPECT_EQ(runs[3].color, kWhite);
}

TEST(UiRichText, ColourValues) {
    Color c;
    EXPECT_TRUE(parseColorValue("#336699", c));
    EXPECT_NEAR(c.g, 0x66 / 255.0, 1e-6);
    EXPECT_TRUE(parseColorValue("Red", c));
    EXPECT_EQ(c, kRed);
    // Hex colours with 2 or 7 digits fail, and a name must match as a whole: "redish" is not taken
    // for red.
    for (const char* bad : {"#12", "#ggg", "redish", "", "#1234567"}) EXPECT_FALSE(parseColorValue(bad, c)) << bad;
}

class UiTextLayout : public UiTest {
protected:
    // Each call replaces the contents of quads, so a test that compares two layouts must save what
    // it needs from the first before laying out again.
    TextLayoutResult lay(const std::string& markup, Rect box, TextAlign align, bool wrap = true) {
        TextLayoutParams p;
        p.size = 40;
        p.align = align;
        p.wrap = wrap;
        return layoutText(parseRichText(markup, kWhite), ui->fonts(), box, p, quads);
    }
    std::vector<GlyphQuad> quads;
};

TEST_F(UiTextLayout, OneQuadPerVisibleCharacter) {
    lay("<color=red>Sorry</color>, a b", {0, 0, 2000, 100}, TextAlign::TopLeft);
    // "Sorry, a b" has ten characters, but its two spaces make no quads. Index 5 is the comma, the
    // first glyph after the colour closes.
    ASSERT_EQ(quads.size(), 8u);  // S o r r y , a b
    EXPECT_EQ(quads[0].color, kRed);
    EXPECT_EQ(quads[5].color, kWhite);
    // Strictly rising x holds only on a single line, which the 2000-unit box ensures.
    for (size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].rect.x, quads[i - 1].rect.x);
}

TEST_F(UiTextLayout, WrapsAtSpacesAndHonoursHardBreaks) {
    const auto one = lay("Reward For This Level 12", {0, 0, 5000, 500}, TextAlign::TopLeft);
    EXPECT_EQ(one.lines, 1);
    // The box is cut from the measured width of the unwrapped text. At 45 % of it, two lines hold
    // at most 90 %, so a third is needed whatever the font.
    const auto wrapped = lay("Reward For This Level 12", {0, 0, one.size.x * 0.45f, 500}, TextAlign::TopLeft);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.size.x, one.size.x * 0.45f + 0.01f);
    EXPECT_EQ(lay("a\nb\nc", {0, 0, 5000, 500}, TextAlign::TopLeft).lines, 3);
    // With wrapping off, even a box of 10 units does not break the line.
    EXPECT_EQ(lay("no wrap here at all", {0, 0, 10, 500}, TextAlign::TopLeft, false).lines, 1);
}

TEST_F(UiTextLayout, AlignmentPlacesTheTextInItsBox) {
    const Rect box{100, 100, 800, 400};
    const auto size = lay("30 / 60", box, TextAlign::TopLeft).size;
    // The first glyph's x under TopLeft is the reference. The same text moves right by all the
    // free width for BottomRight and by half of it for Center.
    const float leftX = quads.front().rect.x;
    lay("30 / 60", box, TextAlign::BottomRight);
    const float shift = quads.front().rect.x - leftX;
    EXPECT_NEAR(shift, box.w - size.x, 0.5);
    EXPECT_GT(quads.front().rect.y, box.y + box.h - size.y - 1);
    lay("30 / 60", box, TextAlign::Center);
    EXPECT_NEAR(quads.front().rect.x - leftX, (box.w - size.x) / 2, 0.5);
}

TEST_F(UiTextLayout, TheWidgetDrawsTaggedTextFromBothFaces) {
    build(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "components": [{"type": "UiRect", "size": [800, 100]},
            {"type": "Text", "text": "<b>Sorry</b> <color=#ff0000>locked</color>", "fontSize": 40}]},
        {"name": "Plain", "components": [{"type": "UiRect", "size": [800, 100]},
            {"type": "Text", "text": "<b>raw</b>", "richText": false}]}]})");
    // The glyph lists read below belong to this pass, so it has to run first.
    ui->lateFrame(engine);
    auto* label = engine.find("HUD/Label")->getComponent<Text>();
    auto* plain = engine.find("HUD/Plain")->getComponent<Text>();
    EXPECT_EQ(label->plainText(), "Sorry locked");
    // Five letters of "Sorry" and six of "locked" make 11, as the space has no glyph. Index 5 is
    // therefore the "l", the first regular, red one.
    ASSERT_EQ(label->glyphs().size(), 11u);
    EXPECT_TRUE(label->glyphs()[0].bold);
    EXPECT_FALSE(label->glyphs()[5].bold);
    EXPECT_EQ(label->glyphs()[5].color, kRed);
    EXPECT_EQ(plain->glyphs().size(), 3u);  // "raw": the tags are gone even when not applied
    EXPECT_FALSE(plain->glyphs()[0].bold);

    // Every glyph became a textured draw over its drop shadow: regular and bold atlases are two
    // textures.
    std::vector<TextureId> textures;
    for (const Draw2D& d : renderer->ui().items())
        if (std::find(textures.begin(), textures.end(), d.texture) == textures.end()) textures.push_back(d.texture);
    // 11 + 3 = 14 glyphs, each drawn twice: once for the shadow and once for the letter.
    EXPECT_EQ(renderer->ui().items().size(), 2 * 14u);
    EXPECT_EQ(textures.size(), 2u);
    // Texture 0 stands for a solid fill, so finding none shows that no glyph was drawn as a plain
    // rectangle.
    EXPECT_EQ(std::count(textures.begin(), textures.end(), TextureId(0)), 0);
}

TEST_F(UiTextLayout, BadAlignmentNamesTheField) {
    std::string error;
    EXPECT_EQ(buildFromText(engine, R"({"name": "L", "components": [{"type": "Text", "alignment": "Middle"}]})", error),
              nullptr);
    // The message must name both the field and the rejected value, so that whoever edits the scene
    // can find it.
    EXPECT_NE(error.find("alignment"), std::string::npos) << error;
    EXPECT_NE(error.find("Middle"), std::string::npos) << error;
}

}  // namespace
}  // namespace sl::test
