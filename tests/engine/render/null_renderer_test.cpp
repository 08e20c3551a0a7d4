// [render][headless] The null renderer, the registry the components keep, the render fields in
// scene files and their errors.
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sl {
namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own engine
// and a newly installed null renderer, and ids, lists and counters made by one test do not reach
// the next through them.
class NullRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene texts in these tests name their components by string, such as "MeshRenderer"
        // or "Light", so the types are registered before any test builds from text.
        registerRenderComponents();
        // The true asks for the headless renderer, and 1280 by 720 is the size screenSize() has to
        // report although there is no window.
        r = &installRenderer(engine, true, 1280, 720);
    }
    // Builds an object that is expected to be valid. A failed build is recorded with the parser's
    // message but does not stop the test, so a caller that uses the result has to check it for
    // null first.
    Object* build(const std::string& json) {
        std::string error;
        Object* o = buildFromText(engine, json, error);
        EXPECT_NE(o, nullptr) << error;
        return o;
    }
    // The opposite of build(): the text must be refused, and the message explaining why is handed
    // back for the caller to search.
    std::string buildError(const std::string& json) {
        std::string error;
        EXPECT_EQ(buildFromText(engine, json, error), nullptr);
        return error;
    }
    Engine engine;
    // A plain pointer to what installRenderer returned by reference; the fixture does not delete
    // it.
    Renderer* r = nullptr;
};

TEST_F(NullRendererTest, HeadlessInstallGivesTheNullRendererReachableFromTheEngine) {
    EXPECT_TRUE(r->isHeadless());
    EXPECT_EQ(Renderer::of(engine), r);
    EXPECT_EQ(renderer(), r);
    EXPECT_EQ(r->screenSize(), Vec2(1280, 720));
    EXPECT_EQ(r->window(), nullptr);
    auto& systems = engine.systems();
    // The renderer is also one of the engine's systems, found here by comparing pointers.
    EXPECT_NE(std::find(systems.begin(), systems.end(), r), systems.end());
    // Uninstalling has to undo both links, the lookup through Renderer::of and the entry in the
    // system list. The list ends up empty because the renderer was the only system in this engine.
    uninstallRenderer(engine);
    EXPECT_EQ(Renderer::of(engine), nullptr);
    EXPECT_TRUE(engine.systems().empty());
}

TEST_F(NullRendererTest, TexturesKeepIdsAndSizesUntilDestroyed) {
    TextureId a = r->createTexture(16, 8, nullptr);
    TextureId b = r->createTexture(1, 1, nullptr, false);
    // Id 0 means no texture, so the checks below would be pointless with it and the test stops
    // here.
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(r->textureSize(a), Vec2(16, 8));
    // An update may change the size: the same id goes from 16x8 to 32x32.
    EXPECT_TRUE(r->updateTexture(a, 32, 32, nullptr));
    EXPECT_EQ(r->textureSize(a), Vec2(32, 32));
    r->destroyTexture(a);
    EXPECT_EQ(r->textureSize(a), Vec2(0, 0));
    // A destroyed id and one that was never handed out are refused in the same way, with false.
    EXPECT_FALSE(r->updateTexture(a, 4, 4, nullptr));
    EXPECT_FALSE(r->updateTexture(999, 4, 4, nullptr));
    EXPECT_EQ(r->textureSize(0), Vec2(0, 0));
    log::Capture cap;
    // A zero width is refused with id 0, and the log line carries the requested size, "0x4".
    EXPECT_EQ(r->createTexture(0, 4, nullptr), 0u);
    EXPECT_TRUE(cap.contains("0x4"));
}

TEST_F(NullRendererTest, SharedTexturesAreMadeOnceAndMissingFilesFailOnce) {
    TextureSource red = TextureSource::solid({1, 0, 0, 1});
    TextureId t = r->textureFor(red);
    ASSERT_NE(t, 0u);
    // The lookup goes by what the source describes, so a second request for the same solid red
    // returns the existing id.
    EXPECT_EQ(r->textureFor(red), t);
    EXPECT_EQ(r->textureSize(t), Vec2(1, 1));
    EXPECT_EQ(r->textureFor(TextureSource{}), 0u);
    log::Capture cap;
    EXPECT_EQ(r->loadTexture("/nonexistent/crate.png"), 0u);
    // The second attempt fails again but adds no log line, which keeps a missing file from filling
    // the log when it is asked for repeatedly.
    EXPECT_EQ(r->loadTexture("/nonexistent/crate.png"), 0u);
    EXPECT_EQ(cap.count("/nonexistent/crate.png"), 1u);
    r->destroyTexture(t);
    EXPECT_NE(r->textureFor(red), 0u);  // made again
}

TEST_F(NullRendererTest, ComponentsJoinTheRegistryWhileEnabled) {
    Object* o = engine.createObject("Thing");
    auto* m = o->addComponent<MeshRenderer>();
    auto* l = o->addComponent<Light>();
    auto* line = o->addComponent<LineRenderer>();
    EXPECT_EQ(r->meshes().size(), 1u);
    EXPECT_EQ(r->lights().size(), 1u);
    EXPECT_EQ(r->lineRenderers().size(), 1u);
    m->setEnabled(false);
    EXPECT_TRUE(r->meshes().empty());
    // Deactivating the object takes its light off the list although the light itself was never
    // disabled.
    o->setActive(false);
    EXPECT_TRUE(r->lights().empty());
    o->setActive(true);
    EXPECT_EQ(r->lights().size(), 1u);
    // The mesh stays away after the object is active again because its own switch is still off; a
    // component is listed only when both it and its object are on.
    EXPECT_TRUE(r->meshes().empty());
    engine.destroyImmediate(o);
    // A frame runs after the destruction, so a pointer left behind in one of the lists would be
    // used here after its component is gone.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(r->lights().empty());
    EXPECT_TRUE(r->lineRenderers().empty());
    (void)l;
    (void)line;
}

// Meshes leave the list by swapping the last into their place: whatever order they go and
// come back in, the list holds each shown mesh once and nothing else.
TEST_F(NullRendererTest, MeshesSwitchedOffAndOnInAnyOrderAreListedOnce) {
    std::vector<MeshRenderer*> meshes;
    for (int i = 0; i < 6; ++i) meshes.push_back(engine.createObject("M")->addComponent<MeshRenderer>());
    // Compares as sorted copies, since the order of the list is not promised. Duplicates still
    // show, because a mesh listed twice makes the vectors differ in length.
    auto listed = [&](std::vector<MeshRenderer*> expected) {
        std::vector<MeshRenderer*> got = r->meshes();
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    };
    meshes[1]->setEnabled(false);
    meshes[5]->object().setActive(false);  // the last one: nothing moves into its place
    meshes[0]->setEnabled(false);
    listed({meshes[2], meshes[3], meshes[4]});
    // Starting from 2, 3 and 4, mesh 1 returns, 3 leaves and 5 returns through its object, which
    // gives 1, 2, 4 and 5.
    meshes[1]->setEnabled(true);
    meshes[3]->setEnabled(false);
    meshes[5]->object().setActive(true);
    meshes[1]->setEnabled(true);  // twice: still once in the list
    listed({meshes[1], meshes[2], meshes[4], meshes[5]});
}

TEST_F(NullRendererTest, ComponentsEnabledBeforeTheRendererAreStillRegistered) {
    // A second engine is needed because SetUp has already installed a renderer in the fixture's
    // own.
    Engine other;
    Object* o = other.createObject("Early");
    o->addComponent<MeshRenderer>();
    o->addComponent<Camera>();
    Renderer& late = installRenderer(other, true);
    EXPECT_EQ(late.meshes().size(), 1u);
    EXPECT_EQ(late.cameras().size(), 1u);
}

TEST_F(NullRendererTest, TheTwoDListAndLinesLastOneFrame) {
    engine.createObject("Cam")->addComponent<Camera>();
    r->ui().rect({0, 0, 10, 10}, Color::white());
    r->drawLine({0, 0, 0}, {1, 0, 0}, Color::white());
    engine.frame(1.0 / 60);
    // The stats describe the frame that just ran, so they are read after the frame that consumed
    // the queued rectangle and line.
    EXPECT_EQ(r->stats().quads2d, 1);
    EXPECT_EQ(r->stats().lines, 1);
    EXPECT_EQ(r->stats().cameras, 1);
    EXPECT_TRUE(r->ui().items().empty());
    engine.frame(1.0 / 60);
    EXPECT_EQ(r->stats().lines, 0);
    std::vector<uint8_t> px;
    int w = 1, h = 1;
    // Nothing is rasterised without a window, so reading pixels and saving a screenshot both
    // report failure.
    EXPECT_FALSE(r->readPixels(px, w, h));
    EXPECT_FALSE(r->saveScreenshot("/tmp/never.png"));
}

TEST_F(NullRendererTest, RenderSettingsFromASceneSetTheLightingUntilTheSceneUnloads) {
    build(R"({"name": "Env", "components": [{"type": "RenderSettings", "fog": true, "fogMode": "exponentialSquared",
              "fogColor": [0.5, 0.5, 0.5], "fogDensity": 0.05, "ambient": [0.1, 0.2, 0.3]}]})");
    // No frame has run yet: building the component is enough to change the lighting.
    const SceneLighting& l = r->lighting();
    EXPECT_TRUE(l.fog);
    EXPECT_EQ(l.fogMode, FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(l.fogDensity, 0.05f);
    // Three numbers make a colour with alpha 1.
    EXPECT_EQ(l.ambient, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FLOAT_EQ(l.fogEnd, SceneLighting{}.fogEnd);  // not named: default
    // Calls the unload hook directly, so the scene itself stays loaded while the renderer drops
    // its settings.
    r->sceneUnloading(engine, engine.activeScene());
    EXPECT_FALSE(r->lighting().fog);
}

TEST_F(NullRendererTest, SceneFieldsBuildMeshesCamerasAndLights) {
    Object* o = build(R"({"name": "Props", "children": [
        {"name": "Crate", "components": [{"type": "MeshRenderer", "mesh": {"box": [1, 2, 3]}, "color": [1, 0, 0, 0.5],
                                          "texture": {"checker": {"size": 16, "cells": 4}}, "lit": false}]},
        {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": {"sphere": 0.25}, "texture": {"solid": [0, 1, 0]}}]},
        {"name": "Pill", "components": [{"type": "MeshRenderer", "mesh": {"capsule": [0.4, 1.8]}}]},
        {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": {"terrain": {"size": [40, 5, 40], "resolution": 9,
                                                                            "noise": {"seed": 2}}}}]},
        {"name": "Mark", "components": [{"type": "MeshRenderer", "mesh": "quad", "billboard": true, "texture": null}]},
        {"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 45, "depth": 2, "clearMode": "depth",
                                        "cullingMask": 256}]},
        {"name": "Sun", "components": [{"type": "Light", "lightType": "directional", "intensity": 0.8}]}]})");
    // build() only records a failure, so this stops the test before the null object is used.
    ASSERT_NE(o, nullptr);
    auto* crate = o->findChild("Crate")->getComponent<MeshRenderer>();
    EXPECT_EQ(crate->mesh.kind, MeshKind::Box);
    EXPECT_EQ(crate->mesh.size, Vec3(1, 2, 3));
    EXPECT_TRUE(crate->blended());
    EXPECT_FALSE(crate->lit);
    EXPECT_EQ(crate->texture.kind, TextureSource::Kind::Checker);
    EXPECT_EQ(crate->texture.size, 16);
    EXPECT_EQ(o->findChild("Ball")->getComponent<MeshRenderer>()->texture.a, Color(0, 1, 0, 1));
    // The capsule's second number, 1.8, ends up in size.y.
    EXPECT_EQ(o->findChild("Pill")->getComponent<MeshRenderer>()->mesh.size.y, 1.8f);
    const Mesh& ground = o->findChild("Ground")->getComponent<MeshRenderer>()->mesh;
    ASSERT_EQ(ground.kind, MeshKind::Terrain);
    // The terrain data sits behind a pointer, which must be set before the column count is read.
    ASSERT_TRUE(ground.terrain);
    EXPECT_EQ(ground.terrain->columns, 9);
    EXPECT_TRUE(o->findChild("Mark")->getComponent<MeshRenderer>()->billboard);
    auto* eye = o->findChild("Eye")->getComponent<Camera>();
    EXPECT_EQ(eye->fieldOfView, 45);
    EXPECT_EQ(eye->clearMode, CameraClear::Depth);
    // The mask 256 is 1 << 8, so bit 8 is the only one set and layer 0 is left out.
    EXPECT_TRUE(eye->drawsLayer(8));
    EXPECT_FALSE(eye->drawsLayer(0));
    EXPECT_EQ(o->findChild("Sun")->getComponent<Light>()->lightType, LightType::Directional);
    // Crate, Ball, Pill, Ground and Mark carry the five meshes; the camera and the light go to
    // lists of their own.
    EXPECT_EQ(r->meshes().size(), 5u);
}

TEST_F(NullRendererTest, BadRenderFieldsNameTheFieldAndTheProblem) {
    // Each row pairs one faulty component with a fragment its error must contain, so the wording
    // around the fragment can change freely.
    struct Case {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"type": "MeshRenderer", "mesh": {"pyramid": 1}})", "unknown mesh kind 'pyramid'"},
        {R"({"type": "MeshRenderer", "mesh": {"box": "big"}})", "box expects [3 numbers]"},
        {R"({"type": "MeshRenderer", "mesh": "teapot"})", "unknown mesh 'teapot'"},
        {R"({"type": "MeshRenderer", "mesh": {"box": [1, -1, 1]}})", "must not be negative"},
        {R"({"type": "MeshRenderer", "mesh": {"terrain": {"heights": "textures/missing.png"}}})", "missing.png"},
        {R"({"type": "MeshRenderer", "texture": {"plaid": {}}})", "unknown texture kind 'plaid'"},
        {R"({"type": "MeshRenderer", "texture": 5})", "a texture is an image path"},
        {R"({"type": "Camera", "clearMode": "sky"})", "expected one of \"color\", \"depth\", \"nothing\""},
        {R"({"type": "RenderSettings", "fogMode": 2})", "expected one of \"linear\""},
        {R"({"type": "Light", "lightType": "spot"})", "expected one of \"directional\", \"point\""},
    };
    for (const Case& c : cases) {
        // Wraps the row's component in an object called "Bad", which lets the loop also check that
        // the message says which object is at fault.
        std::string err = buildError(std::string(R"({"name": "Bad", "components": [)") + c.component + "]}");
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.component << "\n  gave: " << err;
        EXPECT_NE(err.find("Bad"), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace sl
