// [ui][gl] widgets drawn by the real GL renderer: images, fill amounts and text reach the
// frame where the layout put them. Without a display the SDL offscreen driver gives a context;
// where none can start the test skips and says why.
#include "engine/content/content.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/material.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/gl_leaks.h"

namespace sl::test {
namespace {

constexpr int kW = 640, kH = 360;  // a third of the reference resolution

class UiGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setAssetsDir(SL_ASSETS_DIR);
        registerUiComponents();
        SL_GL_LEAKS_IGNORED_BEGIN();
        std::string error;
        gl = createGlRenderer(kW, kH, error, true);
        if (!gl) GTEST_SKIP() << "no GL context can start here: " << error;
        engine.setService<Renderer>(gl);
        engine.addSystem(gl.get());
        installUi(engine);
    }
    void TearDown() override {
        uninstallUi(engine);
        if (gl) {
            engine.removeSystem(gl.get());
            engine.removeService<Renderer>();
            gl.reset();
        }
        SL_GL_LEAKS_IGNORED_END();
    }
    // 0..255 per channel at a pixel of the last frame (origin top left).
    Vec3 pixel(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {float(rgba[i]), float(rgba[i + 1]), float(rgba[i + 2])};
    }
    void draw() {
        engine.frame(1.0 / 60);
        ASSERT_TRUE(gl->readPixels(rgba, w, h));
        ASSERT_EQ(w, kW);
    }
    Engine engine;
    std::shared_ptr<Renderer> gl;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

TEST_F(UiGlTest, ImagesFillsAndTextLandWhereTheLayoutPutThem) {
    std::string error;
    ASSERT_NE(buildFromText(engine, R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Back", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                        {"type": "Image", "color": [0, 0, 0, 1]}]},
        {"name": "Red", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "size": [300, 300], "offset": [60, 60]},
                                       {"type": "Image", "color": [1, 0, 0, 1]}]},
        {"name": "Bar", "components": [{"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                        "size": [900, 120], "offset": [60, -60]},
                                       {"type": "Image", "color": [0, 1, 0, 1], "fillMethod": "Horizontal",
                                        "fillAmount": 0.5}]},
        {"name": "Label", "components": [{"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                          "size": [900, 300], "offset": [-60, 60]},
                                         {"type": "Text", "text": "<b>SORRY</b> 12", "fontSize": 150,
                                          "alignment": "Center", "color": [1, 1, 1, 1]}]}]})",
                            error),
              nullptr)
        << error;
    draw();
    if (const char* dir = std::getenv("SL_UI_SHOT_DIR")) gl->saveScreenshot(std::string(dir) + "/ui_gl.png");

    // Canvas units are a third of a pixel here: the red square spans pixels 20..120.
    EXPECT_EQ(pixel(70, 70), Vec3(255, 0, 0));
    EXPECT_EQ(pixel(10, 10), Vec3(0, 0, 0));
    // The bar covers 20..320 across; half filled from the left: green to 170, black after.
    EXPECT_EQ(pixel(100, kH - 40), Vec3(0, 255, 0));
    EXPECT_EQ(pixel(250, kH - 40), Vec3(0, 0, 0));
    // The label's box spans x 320..620, y 20..120: some of it is lit, none outside it.
    int lit = 0, litOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Vec3 p = pixel(x, y);
            if (p.x > 128 && p.y > 128 && p.z > 128) (x >= 320 && x < 620 && y >= 20 && y < 120 ? lit : litOutside)++;
        }
    EXPECT_GT(lit, 300);
    EXPECT_EQ(litOutside, 0);
}

// The icon font is packaged art: the test needs it extracted into the build folder.
TEST_F(UiGlTest, TheIconFontLoadsAndARoundButtonDrawsItsGlyph) {
    const std::string iconFont = artFile("fonts/MaterialIcons-Regular.ttf");
    if (iconFont.empty()) GTEST_SKIP() << "the icon font was not extracted into " << artDir();
    std::string error;
    auto font = Font::load(iconFont, error, {iconCodepoint("gps_fixed")});
    ASSERT_NE(font, nullptr) << error;
    const Glyph& crosshair = font->glyph(iconCodepoint("gps_fixed"));
    ASSERT_TRUE(crosshair.present);
    EXPECT_NE(&crosshair, &font->glyph('?'));
    EXPECT_GT(crosshair.offset1.x - crosshair.offset0.x, Font::kBakeSize * 0.5f);

    // A dark disc with the crosshair in white: its centre dot and ring are white, the disc's
    // inside between them dark, and the corners of the rect (outside the disc) untouched.
    ASSERT_NE(buildFromText(engine, R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Fire", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                         "size": [600, 600], "offset": [60, 60]},
                                        {"type": "Image", "shape": "Circle", "color": [0.2, 0, 0, 1],
                                         "icon": "gps_fixed", "iconSize": 0.8}]}]})",
                            error),
              nullptr)
        << error;
    draw();
    // The rect spans pixels 20..220: centre (120, 120), icon 160 px wide.
    EXPECT_GT(pixel(120, 120).y, 200) << "the centre dot";
    EXPECT_LT(pixel(120, 120 - 30).y, 40) << "between the dot and the ring";
    EXPECT_NEAR(pixel(120, 120 - 30).x, 51, 6) << "the disc's colour";
    EXPECT_EQ(pixel(22, 22), Vec3(0, 0, 0)) << "outside the disc";
}

}  // namespace
}  // namespace sl::test
