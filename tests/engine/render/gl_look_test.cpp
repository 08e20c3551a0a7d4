// [render][gl] What the renderer adds to a plain lit scene, checked on real pixels: the sun's
// shadow, the sky meeting the fog at the horizon, multisampled edges, instanced batches and the
// quality levels. Without a display the SDL offscreen driver gives a GL context; where none can
// start the tests skip and say why.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/engine/render/gl_context.h"

namespace sl {
namespace {

constexpr int kW = 320, kH = 180;

struct Px {
    int r, g, b;
    int sum() const { return r + g + b; }
};

class GlLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!context.open(engine, kW, kH, error)) GTEST_SKIP() << "no GL context can start here: " << error;
        gl = context.gl;
        camObj = engine.createObject("Camera");
        cam = camObj->addComponent<Camera>();
        cam->clearColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        gl.reset();
        context.close(engine);
    }

    MeshRenderer* box(Vec3 pos, Vec3 size, Color c) {
        Object* o = engine.createObject("Box");
        o->setPosition(pos);
        auto* m = o->addComponent<MeshRenderer>();
        m->mesh = Mesh::box(size);
        m->color = c;
        return m;
    }
    Light* addSun(Vec3 euler) {
        Object* o = engine.createObject("Sun");
        o->setEuler(euler);
        auto* l = o->addComponent<Light>();
        l->lightType = LightType::Directional;
        return l;
    }
    void draw() {
        engine.frame(1.0 / 60.0);
        ASSERT_TRUE(gl->readPixels(pixels, w, h));
    }
    Px at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Px atWorld(Vec3 world) const {
        Vec3 s = cam->worldToScreenPoint(world, {static_cast<float>(kW), static_cast<float>(kH)});
        return at(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    Engine engine;
    GlContext context;
    std::shared_ptr<Renderer> gl;
    Object* camObj = nullptr;
    Camera* cam = nullptr;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
};

TEST_F(GlLookTest, GroundBehindABoxFromTheSunIsDarkerThanGroundInTheOpen) {
    // The sun shines straight down: the ground under the raised slab is in its shadow.
    addSun({90, 0, 0});
    gl->lighting().ambient = {0.2f, 0.2f, 0.2f, 1};
    box({0, -0.5f, 10}, {40, 1, 40}, {0.8f, 0.8f, 0.8f, 1});
    box({-2, 3, 10}, {3, 0.2f, 3}, {0.8f, 0.8f, 0.8f, 1});
    camObj->setPosition({0, 6, 0});
    camObj->setEuler({35, 0, 0});
    draw();
    const Px shaded = atWorld({-2, 0, 10});  // under the slab, seen past its edge
    const Px open = atWorld({3, 0, 10});
    EXPECT_GT(open.sum(), shaded.sum() + 120) << "open " << open.r << " shaded " << shaded.r;

    gl->setQuality(Quality::Low);  // no shadow map: the same ground is lit alike
    draw();
    EXPECT_NEAR(atWorld({3, 0, 10}).sum(), atWorld({-2, 0, 10}).sum(), 12);
}

TEST_F(GlLookTest, TheHorizonIsTheFogColourAndFarGroundFadesIntoIt) {
    addSun({50, 30, 0});
    SceneLighting& env = gl->lighting();
    env.sky = true;
    env.fog = true;
    env.fogColor = {0.7f, 0.75f, 0.8f, 1};
    env.fogStart = 5;
    env.fogEnd = 80;
    box({0, -0.5f, 0}, {2000, 1, 2000}, {0.3f, 0.5f, 0.2f, 1});
    camObj->setPosition({0, 1.7f, 0});
    draw();
    const Px fog{178, 191, 204};
    // Just above the horizon (the sky) and just below it (ground far beyond the fog's end).
    for (int y : {kH / 2 - 2, kH / 2 + 2}) {
        const Px p = at(kW / 4, y);
        EXPECT_NEAR(p.r, fog.r, 4) << "row " << y;
        EXPECT_NEAR(p.g, fog.g, 4) << "row " << y;
        EXPECT_NEAR(p.b, fog.b, 4) << "row " << y;
    }
    // Near ground is not fog; the zenith is bluer than the horizon.
    EXPECT_GT(std::abs(at(kW / 2, kH - 2).g - fog.g) + std::abs(at(kW / 2, kH - 2).b - fog.b), 30);
    camObj->setEuler({-80, 0, 0});
    draw();
    const Px up = at(kW / 2, kH / 2);
    EXPECT_LT(up.r, fog.r - 20);
}

TEST_F(GlLookTest, AMultisampledEdgeHasIntermediateColours) {
    auto* m = box({0, 0, 5}, {2, 2, 0.1f}, Color::white());
    m->lit = false;
    m->object().setEuler({0, 0, 20});  // slanted edges
    auto intermediates = [&] {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int v = at(x, y).r;
                n += v > 30 && v < 225;
            }
        return n;
    };
    gl->setQualitySettings({0, 0, 1.0f});
    draw();
    EXPECT_EQ(intermediates(), 0) << "without multisampling a pixel is in or out";
    gl->setQualitySettings({0, 4, 1.0f});
    draw();
    if (gl->stats().msaaSamples == 0) GTEST_SKIP() << "the driver refused multisampling";
    EXPECT_GT(intermediates(), 40);
}

TEST_F(GlLookTest, TwoThousandBoxesOfOneMaterialAreAHandfulOfDraws) {
    addSun({50, 30, 0});
    for (int i = 0; i < 2000; ++i) {
        // Many sizes, one surface.
        const float s = 0.2f + (i % 7) * 0.1f;
        box({(i % 50) * 1.2f - 30, (i / 50) * 0.5f - 8, 40}, {s, s * 0.8f, s}, {0.6f, 0.5f, 0.3f, 1});
    }
    camObj->setPosition({0, 2, 0});
    draw();
    const RenderStats& st = gl->stats();
    EXPECT_EQ(st.meshesDrawn, 2000);
    EXPECT_LE(st.drawCalls - st.shadowDrawCalls, 3);
    EXPECT_LE(st.shadowDrawCalls, 2);
    EXPECT_GE(st.triangles, 2000 * 12);
}

TEST_F(GlLookTest, QualityLevelsSwitchShadowsMultisamplingAndResolution) {
    addSun({50, 30, 0});
    box({0, 0, 5}, {1, 1, 1}, Color::white());
    struct Case {
        Quality q;
        bool shadows;
        bool msaa;
        int width;
    };
    const Case cases[] = {
        {Quality::Low, false, false, kW * 3 / 4}, {Quality::Medium, true, true, kW}, {Quality::High, true, true, kW}};
    for (const Case& c : cases) {
        gl->setQuality(c.q);
        draw();
        const RenderStats& st = gl->stats();
        SCOPED_TRACE(qualityName(c.q));
        EXPECT_EQ(st.shadowDrawCalls > 0, c.shadows);
        EXPECT_EQ(st.msaaSamples > 0, c.msaa);
        EXPECT_EQ(st.sceneWidth, c.width);
        EXPECT_EQ(w, kW);  // the frame and the interface stay at full size
    }
    EXPECT_GT(qualitySettings(Quality::High).shadowMapSize, qualitySettings(Quality::Medium).shadowMapSize);
}

// The packaged soldier is art extracted at build time (tools/art_manifest.json).
TEST_F(GlLookTest, APackagedSoldierDrawsAndItsClipMovesItFrameToFrame) {
    if (artFile("models/soldier.md2").empty())
        GTEST_SKIP() << "the packaged models were not extracted into " << artDir();
    addSun({50, 30, 0});
    Object* o = engine.createObject("Soldier");
    o->setPosition({0, -0.5f, 3});
    o->setEuler({0, 180, 0});
    o->setLocalScale(Vec3(0.041f));
    auto* model = o->addComponent<ModelRenderer>();
    model->model = "models/soldier.md2";
    model->skin = "models/soldier.png";
    model->clip = "walk0";
    auto covered = [&] {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += at(x, y).sum() > 0;
        return n;
    };
    draw();
    const std::vector<uint8_t> first = pixels;
    EXPECT_GT(covered(), 1500);
    int a, b;
    float blend;
    model->pose(a, b, blend);
    EXPECT_GE(a, 174);
    EXPECT_LE(b, 204);
    for (int i = 0; i < 10; ++i) draw();
    model->pose(a, b, blend);
    EXPECT_GT(blend, 0.0f) << "between two frames";
    EXPECT_NE(pixels, first) << "the walk moved the body";
    Mat4 head;
    ASSERT_TRUE(model->tagWorld("tag_head", head));
    // The file's origin is at the hips, the head 11 units above them.
    EXPECT_NEAR(head[3].y - o->position().y, 11 * 0.041f, 0.1f) << "the head is above the hips";
    if (const char* dir = std::getenv("SL_UI_SHOT_DIR")) gl->saveScreenshot(std::string(dir) + "/soldier.png");
}

}  // namespace
}  // namespace sl
