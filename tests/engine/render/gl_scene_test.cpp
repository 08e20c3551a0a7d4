// [render][gl] Known scenes drawn by the GL renderer into a real context, checked pixel by
// pixel. Without a display the SDL offscreen driver gives a GL context; where none can start at
// all the tests skip and say why.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/prop_model.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/engine/render/gl_context.h"

namespace sl {
namespace {

// Draws a small scene in a hidden window and compares single pixels of the finished frame with the
// colour that scene must give there. The fixture opens the GL context and places a camera, a sun
// and a red box that covers the middle of the view; tests change that scene, call draw() and then
// read. The pixel helpers look at the copy that the last draw() took, so a change shows only after
// another draw(). A second, parameterised fixture reuses the scene to try several ways of hiding
// an object.
constexpr int kW = 320, kH = 180;

struct Px {
    int r, g, b;
};

class GlSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // GTEST_SKIP leaves SetUp and the test body is not run, but TearDown still is, so it must
        // cope with a null gl and a context that did not open.
        if (!context.open(engine, kW, kH, error)) GTEST_SKIP() << "no GL context can start here: " << error;
        gl = context.gl;
        // The scene: a camera looking along +Z, a sun from above and in front, a red box ahead.
        camObj = engine.createObject("Camera");
        camObj->setPosition({0, 1, -6});
        cam = camObj->addComponent<Camera>();
        cam->clearColor = {0.1f, 0.2f, 0.6f, 1};
        Object* sunObj = engine.createObject("Sun");
        sunObj->setEuler({50, 20, 0});
        sun = sunObj->addComponent<Light>();
        sun->lightType = LightType::Directional;
        sun->intensity = 1.0f;
        gl->lighting().ambient = {0.2f, 0.2f, 0.2f, 1};
        redBox = box("RedBox", {0, 1, 0}, {0.9f, 0.1f, 0.1f, 1});
    }
    void TearDown() override {
        // The fixture's own reference goes first. The window and context close when close() drops
        // the last one, so a reference kept here would hold them open.
        gl.reset();
        context.close(engine);
    }

    MeshRenderer* box(const char* name, Vec3 pos, Color c, float size = 1) {
        Object* o = engine.createObject(name);
        o->setPosition(pos);
        auto* m = o->addComponent<MeshRenderer>();
        m->mesh = Mesh::box({size, size, size});
        m->color = c;
        return m;
    }

    void draw() {
        engine.frame(1.0 / 60.0);
        ASSERT_TRUE(gl->readPixels(pixels, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    // Row 0 is the top of the frame and each pixel takes four bytes, so (45, 40) starts at byte
    // (40 * 320 + 45) * 4 = 51380. x and y must lie inside the frame.
    Px at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Px atWorld(Vec3 world) const {
        Vec3 s = cam->worldToScreenPoint(world, {static_cast<float>(kW), static_cast<float>(kH)});
        return at(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static bool reddish(Px p) { return p.r > 120 && p.r > 2 * p.g && p.r > 2 * p.b; }

    Engine engine;
    GlContext context;
    std::shared_ptr<Renderer> gl;
    Object* camObj = nullptr;
    Camera* cam = nullptr;
    Light* sun = nullptr;
    MeshRenderer* redBox = nullptr;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
};

TEST_F(GlSceneTest, LitRedBoxFillsTheCentreAndTheSkyIsTheClearColour) {
    draw();
    Px centre = at(kW / 2, kH / 2);
    EXPECT_TRUE(reddish(centre)) << centre.r << "," << centre.g << "," << centre.b;
    Px corner = at(2, 2);
    // The clear colour reaches the frame without lighting or tone mapping: 0.1 * 255 = 25.5 and
    // 0.6 * 255 = 153.
    EXPECT_NEAR(corner.r, 26, 3);
    EXPECT_NEAR(corner.b, 153, 3);
    EXPECT_EQ(gl->stats().meshesDrawn, 1);
}

TEST_F(GlSceneTest, TheSunBrightensFacesTurnedToIt) {
    draw();
    Px lit = at(kW / 2, kH / 2);
    sun->setEnabled(false);
    draw();
    Px ambientOnly = at(kW / 2, kH / 2);
    EXPECT_GT(lit.r, ambientOnly.r + 60);
    // Ambient times albedo, lit in linear space and tone-mapped back to sRGB.
    const double linearAlbedo = std::pow(0.9, 2.2), x = linearAlbedo * 0.2;
    // With the 0.2 ambient of SetUp, x = 0.793 * 0.2 = 0.159, the curve gives 0.230 and the return
    // to sRGB about 131 of 255. The constants have to match the renderer's tone curve; a change
    // there needs the same change here.
    const double mapped = x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
    EXPECT_NEAR(ambientOnly.r, std::pow(mapped, 1 / 2.2) * 255, 6);
}

TEST_F(GlSceneTest, APointLightInRangeLightsAndOneOutOfRangeDoesNot) {
    sun->setEnabled(false);
    gl->lighting().ambient = Color::black();
    Object* lamp = engine.createObject("Lamp");
    lamp->setPosition({0, 1, -2});
    auto* point = lamp->addComponent<Light>();
    point->lightType = LightType::Point;
    point->intensity = 2;
    point->range = 4;
    draw();
    EXPECT_TRUE(reddish(at(kW / 2, kH / 2)));
    point->range = 1;  // the box's front face is 1.5 away
    draw();
    EXPECT_LT(at(kW / 2, kH / 2).r, 5);
}

TEST_F(GlSceneTest, FogGreysAFarBoxMoreThanANearOne) {
    redBox->object().setPosition({-1.2f, 1, -2});
    MeshRenderer* far = box("FarBox", {8, 1, 40}, {0.9f, 0.1f, 0.1f, 1}, 3);
    (void)far;
    SceneLighting& env = gl->lighting();
    env.fog = true;
    env.fogColor = {0.5f, 0.5f, 0.5f, 1};
    env.fogMode = FogMode::Linear;
    // Fog runs over 58 units, from 2 to 60. Measured straight ahead, the near face is 3.5 from the
    // camera, (3.5 - 2) / 58 = 3% fog; the far one is 44.5 away, 73%, so its red has mostly gone
    // to grey.
    env.fogStart = 2;
    env.fogEnd = 60;
    draw();
    Px nearPx = atWorld({-1.2f, 1, -2.5f});
    Px farPx = atWorld({8, 1, 38.5f});
    ASSERT_TRUE(reddish(nearPx)) << nearPx.r << "," << nearPx.g << "," << nearPx.b;
    EXPECT_GT(nearPx.r - nearPx.g, (farPx.r - farPx.g) + 60) << "far " << farPx.r << "," << farPx.g << "," << farPx.b;
    EXPECT_GT(farPx.g, 70);  // pulled toward the grey

    // The exponential modes grey with distance too.
    for (FogMode mode : {FogMode::Exponential, FogMode::ExponentialSquared}) {
        env.fogMode = mode;
        env.fogDensity = 0.03f;
        draw();
        Px n = atWorld({-1.2f, 1, -2.5f}), f = atWorld({8, 1, 38.5f});
        EXPECT_GT(n.r - n.g, (f.r - f.g) + 40) << "mode " << static_cast<int>(mode);
    }
}

struct HideCase {
    const char* name;
    void (*hide)(MeshRenderer&);
};

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class GlHideTest : public GlSceneTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(GlHideTest, AHiddenRendererIsNotDrawn) {
    MeshRenderer* green = box("GreenBox", {0, 1, -3}, {0.1f, 0.9f, 0.1f, 1});
    draw();
    EXPECT_GT(at(kW / 2, kH / 2).g, 120);
    // The pointer may not be used after this: one of the ways destroys the object it belongs to.
    GetParam().hide(*green);
    draw();
    draw();                                    // destruction lands at the end of a frame
    EXPECT_TRUE(reddish(at(kW / 2, kH / 2)));  // the red box behind shows again
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GlHideTest,
    ::testing::Values(HideCase{"shownFalse", [](MeshRenderer& m) { m.shown = false; }},
                      HideCase{"componentDisabled", [](MeshRenderer& m) { m.setEnabled(false); }},
                      HideCase{"objectInactive", [](MeshRenderer& m) { m.object().setActive(false); }},
                      HideCase{"destroyed", [](MeshRenderer& m) { m.engine().destroy(&m.object()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlSceneTest, ATransparentQuadBlendsOverWhatIsBehindIt) {
    Object* glassObj = engine.createObject("Glass");
    glassObj->setPosition({0, 1, -3});
    auto* glass = glassObj->addComponent<MeshRenderer>();
    glass->mesh = Mesh::quad(2, 2);
    glass->color = {1, 1, 1, 0.5f};
    glass->lit = false;
    draw();
    Px p = at(kW / 2, kH / 2);
    EXPECT_GT(p.r, 200);  // red box plus half white
    // Half of white is 127.5; the other 9 or so is half of the box's own dim green.
    EXPECT_NEAR(p.g, 137, 12);
    glass->color.a = 1;  // opaque now: white hides the box
    draw();
    EXPECT_GT(at(kW / 2, kH / 2).g, 245);
}

TEST_F(GlSceneTest, ABoxBehindTheCameraIsCulled) {
    box("Behind", {0, 1, -12}, Color::white());
    draw();
    EXPECT_EQ(gl->stats().meshesDrawn, 1);
    EXPECT_EQ(gl->stats().meshesCulled, 1);
}

TEST_F(GlSceneTest, ADepthOnlyWeaponCameraDrawsItsLayerOverTheWorld) {
    // The blue "gun" sits behind the red box in the world but belongs to the weapon camera.
    MeshRenderer* gun = box("Gun", {0, 1, 1.5f}, {0.1f, 0.1f, 0.9f, 1}, 0.6f);
    gun->object().setLayer(8);
    cam->cullingMask = ~(1 << 8);
    Object* weapObj = engine.createObject("WeaponCamera");
    weapObj->setPosition({0, 1, -6});
    auto* weap = weapObj->addComponent<Camera>();
    weap->depth = 1;
    // Clearing only depth keeps the world's picture and forgets how near the red box was. Without
    // it the gun, whose front at z = 1.2 lies behind the box's front at -0.5, would fail the depth
    // test.
    weap->clearMode = CameraClear::Depth;
    weap->cullingMask = 1 << 8;
    draw();
    Px centre = at(kW / 2, kH / 2);
    EXPECT_GT(centre.b, 2 * centre.r) << centre.r << "," << centre.g << "," << centre.b;
    // Half the red box spans about 14 pixels here and half the gun, farther away and smaller,
    // about 6, so 11 to the right lands on the box beside the gun.
    EXPECT_TRUE(reddish(at(kW / 2 + 11, kH / 2)));  // the world is still drawn around it
    EXPECT_EQ(gl->stats().cameras, 2);
}

TEST_F(GlSceneTest, TheTwoDListIsDrawnOverTheSceneWhereItWasPlacedThenCleared) {
    // Items are placed before the frame that shows them, in pixels from the top left as x, y,
    // width, height: this one covers 10 to 40 across and 20 to 60 down.
    gl->ui().rect({10, 20, 30, 40}, {1, 1, 0, 1});
    gl->ui().rect({kW / 2.0f - 5, kH / 2.0f - 5, 10, 10}, {1, 1, 1, 0.5f});  // half over the box
    draw();
    Px inside = at(25, 40);
    EXPECT_GT(inside.r, 240);
    EXPECT_GT(inside.g, 240);
    EXPECT_LT(inside.b, 15);
    Px outside = at(45, 40);
    EXPECT_LT(outside.g, 80);
    Px blend = at(kW / 2, kH / 2);
    EXPECT_GT(blend.g, 110);  // white at half opacity over red
    EXPECT_TRUE(gl->ui().items().empty());
    draw();
    EXPECT_LT(at(25, 40).g, 80);  // gone the next frame
}

TEST_F(GlSceneTest, TexturedQuadsTakeTheirTexturePixels) {
    const uint8_t green[4] = {0, 255, 0, 255};
    TextureId t = gl->createTexture(1, 1, green, false);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(gl->textureSize(t), Vec2(1, 1));
    gl->ui().image({100, 100, 20, 20}, t);
    draw();
    Px p = at(110, 110);
    EXPECT_LT(p.r, 10);
    EXPECT_GT(p.g, 245);
}

TEST_F(GlSceneTest, AOneFrameLineIsDrawnAcrossTheView) {
    // At y = 2.2 the line passes above the red box, whose top is at 1.5, so its pixel shows
    // background once the line has gone.
    gl->drawLine({-3, 2.2f, -1}, {3, 2.2f, -1}, {1, 1, 1, 1}, 0.2f);
    draw();
    Px onLine = atWorld({0, 2.2f, -1});
    EXPECT_GT(onLine.g, 240);
    EXPECT_EQ(gl->stats().lines, 1);
    draw();
    EXPECT_LT(atWorld({0, 2.2f, -1}).g, 200);
}

TEST_F(GlSceneTest, ScreenshotWritesTheFrameAsAPng) {
    draw();
    auto path = std::filesystem::temp_directory_path() / "sl-render-shot.png";
    // A file left by an earlier run would let the check below pass without a write.
    std::filesystem::remove(path);
    ASSERT_TRUE(gl->saveScreenshot(path.string()));
    int x = 0, y = 0, n = 0;
    unsigned char* img = stbi_load(path.string().c_str(), &x, &y, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(x, kW);
    EXPECT_EQ(y, kH);
    // stb_image was asked for 3 channels, so pixels are 3 bytes apart here, not 4 as in at().
    const unsigned char* c = img + (static_cast<size_t>(kH / 2) * kW + kW / 2) * 3;
    EXPECT_TRUE(reddish({c[0], c[1], c[2]}));
    stbi_image_free(img);
    std::filesystem::remove(path);
    EXPECT_FALSE(gl->saveScreenshot("/nonexistent-dir/x.png"));
}

TEST_F(GlSceneTest, StillPropsOfOneModelAreOneDrawAndStandInForTheirBoxes) {
    if (artFile("models/crate.md2").empty()) GTEST_SKIP() << "the packaged models were not extracted into " << artDir();
    redBox->shown = false;
    auto crate = [&](Vec3 at) {
        // The primitive is red so that it gives itself away if it is drawn along with the model or
        // in its place.
        MeshRenderer* primitive = box("Crate", at, {0.9f, 0.1f, 0.1f, 1});
        auto* p = primitive->object().addComponent<PropModel>();
        p->model = "models/crate.md2";
        p->skin = "models/crate.png";
        p->fit = {1, 1, 1};
        return primitive;
    };
    MeshRenderer* first = crate({0, 1, 0});
    draw();
    const int oneCrate = gl->stats().drawCalls;
    EXPECT_FALSE(reddish(atWorld({0, 1, -0.5f}))) << "the red primitive shows through the model";
    const Px front = atWorld({0, 1, -0.5f});
    EXPECT_FALSE(std::abs(front.r - 26) < 4 && std::abs(front.b - 153) < 4) << "nothing drawn where the crate is";
    crate({-2, 1, 1});
    crate({2, 1, 1});
    draw();
    EXPECT_EQ(gl->stats().drawCalls, oneCrate) << "each still prop of one file took a draw of its own";
    EXPECT_FALSE(first->drawn());
}

}  // namespace
}  // namespace sl
