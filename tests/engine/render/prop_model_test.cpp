// [render] A packaged model standing in for a prop's primitives: it fills the prop's box however
// the file is sized and turned, the primitives stop being drawn only when the model is really
// there, and nothing the world hashes or reads changes either way.
#include "engine/render/prop_model.h"
#include "engine/content/state_hash.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// The box a placement takes `b` to (its eight corners, bounded again).
Aabb placed(const Mat4& m, const Aabb& b) {
    Aabb out{Vec3(1e30f), Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
        const Vec3 p = Vec3(m * Vec4(c, 1));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

void expectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(PropModel, TheModelFillsItsBoxHoweverTheFileIsSizedAndTurned) {
    // A truck-like file: long along z, standing on z = 0 off-centre, in file units.
    const Aabb file{{-40, 10, -100}, {50, 100, 150}};
    struct Case {
        const char* what;
        Vec3 fit, offset, turn;
        bool keepShape;
        Aabb want;
    };
    const Case cases[] = {
        {"stretched onto the box", {2.6f, 3, 8}, {0, 0, 0}, {0, 0, 0}, false, {{-1.3f, -1.5f, -4}, {1.3f, 1.5f, 4}}},
        {"moved to the offset", {2, 2, 2}, {1, 2, 3}, {0, 0, 0}, false, {{0, 1, 2}, {2, 3, 4}}},
        // Turned a quarter, the file's long side lies along x and still fills the box.
        {"turned a quarter", {8, 3, 2.6f}, {0, 0, 0}, {0, 90, 0}, false, {{-4, -1.5f, -1.3f}, {4, 1.5f, 1.3f}}},
        // One scale (the box's height decides: 4 / 90), standing on the box's floor, centred.
        {"keeping its shape", {20, 4, 20}, {0, 0, 0}, {0, 0, 0}, true, {{-2, -2, -5.5556f}, {2, 2, 5.5556f}}},
    };
    for (const Case& c : cases) {
        const Aabb got = placed(PropModel::placementFor(file, c.fit, c.offset, c.turn, c.keepShape), file);
        expectNear(got.min, c.want.min, c.what);
        expectNear(got.max, c.want.max, c.what);
    }
}

struct Prop {
    Object* root;
    MeshRenderer* body;
    MeshRenderer* other;  // a separate object the model also stands in for
    PropModel* model;
};

Prop makeProp(Engine& engine, const std::string& file) {
    Prop p;
    p.root = engine.createObject("Crate");
    p.body = p.root->addComponent<MeshRenderer>();
    p.body->mesh = Mesh::box({0.9f, 0.9f, 0.9f});
    Object* lid = engine.createObject("Lid");
    p.other = lid->addComponent<MeshRenderer>();
    p.other->mesh = Mesh::box({0.9f, 0.1f, 0.9f});
    p.model = p.root->addComponent<PropModel>();
    p.model->model = file;
    p.model->fit = {0.9f, 0.9f, 0.9f};
    p.model->covers.push_back(lid);
    return p;
}

uint64_t worldHash(const Engine& engine) {
    StateHasher h;
    hashWorldState(engine, h);
    return h.value;
}

TEST(PropModel, WithoutThePackagedModelThePrimitivesAreStillDrawn) {
    Engine engine;
    Prop p = makeProp(engine, "models/no_such_crate.md2");
    engine.runFrames(2, 1.0 / 60);
    EXPECT_TRUE(p.body->drawn());
    EXPECT_TRUE(p.other->drawn());
    EXPECT_FALSE(p.model->visible());
}

TEST(PropModel, WithTheModelOnlyTheLookChanges) {
    if (artFile("models/crate.md2").empty()) GTEST_SKIP() << "the packaged models were not extracted into " << artDir();
    Engine with, without;
    Prop p = makeProp(with, "models/crate.md2");
    Object* bare = without.createObject("Crate");
    bare->addComponent<MeshRenderer>()->mesh = Mesh::box({0.9f, 0.9f, 0.9f});
    without.createObject("Lid")->addComponent<MeshRenderer>()->mesh = Mesh::box({0.9f, 0.1f, 0.9f});
    with.runFrames(2, 1.0 / 60);
    without.runFrames(2, 1.0 / 60);

    ASSERT_TRUE(p.model->visible());
    EXPECT_FALSE(p.body->drawn());
    EXPECT_FALSE(p.other->drawn()) << "the covered object's primitives are not drawn either";
    EXPECT_TRUE(p.body->visible()) << "what the game reads of the primitive is untouched";
    // The crate's first frame, placed, fills the prop's box.
    const Aabb got = placed(p.model->placement, PropModel::firstFrameBounds(*p.model->data()));
    expectNear(got.min, Vec3(-0.45f), "model min");
    expectNear(got.max, Vec3(0.45f), "model max");
    EXPECT_EQ(worldHash(with), worldHash(without)) << "a model dressing a prop moved the world-state hash";
}

TEST(PropModel, AGunModelLeavesTheMuzzleFlashToTheGun) {
    if (artFile("models/crate.md2").empty()) GTEST_SKIP() << "the packaged models were not extracted into " << artDir();
    Engine engine;
    Prop p = makeProp(engine, "models/crate.md2");
    Object* flash = engine.createObject("MuzzleFlash");
    flash->setParent(p.root, false);
    auto* flashMesh = flash->addComponent<MeshRenderer>();
    flashMesh->mesh = Mesh::sphere(0.1f);
    p.model->coverChildren = false;
    engine.runFrames(1, 1.0 / 60);
    EXPECT_FALSE(p.body->drawn());
    EXPECT_FALSE(p.other->drawn());
    EXPECT_TRUE(flashMesh->drawn());
}

}  // namespace
}  // namespace sl
