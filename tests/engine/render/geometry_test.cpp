// [render][maths] Primitive geometry, height fields, frustum culling and camera projection:
// pure maths, no GL.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh.h"
#include "engine/render/texture_source.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace sl {
namespace {

// Checks the engine's CPU-side geometry by building small known shapes and comparing them with
// values worked out by hand. A table of primitives feeds one parameterised test that walks the
// triangles and vertices of each; flat shapes, height fields and generated textures have tests of
// their own. The camera tests share a fixture that puts one camera in an engine and derives the
// view frustum from it on request, so a test can turn the camera and ask again.
struct ShapeCase {
    const char* name;
    Mesh mesh;
};

class MeshShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Every triangle must face away from the mesh's centre (closed convex shapes), and every vertex
// must lie inside the bounds the culler uses.
TEST_P(MeshShapeTest, TrianglesFaceOutwardAndVerticesLieInsideTheBounds) {
    const Mesh& mesh = GetParam().mesh;
    MeshData d = buildMeshData(mesh);
    ASSERT_FALSE(d.indices.empty());
    ASSERT_EQ(d.indices.size() % 3, 0u);
    const Aabb b = mesh.bounds();
    // The outward test below needs a point inside the shape. The middle of the bounds is one for
    // these convex primitives; a hollow or bent shape added to the table could fail with correct
    // winding.
    const Vec3 centre = b.center();
    for (const Vertex& v : d.vertices) {
        EXPECT_GE(v.position.x, b.min.x - 1e-4f);
        EXPECT_GE(v.position.y, b.min.y - 1e-4f);
        EXPECT_GE(v.position.z, b.min.z - 1e-4f);
        EXPECT_LE(v.position.x, b.max.x + 1e-4f);
        EXPECT_LE(v.position.y, b.max.y + 1e-4f);
        EXPECT_LE(v.position.z, b.max.z + 1e-4f);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    }
    int inward = 0;
    for (size_t i = 0; i < d.indices.size(); i += 3) {
        const Vec3 a = d.vertices[d.indices[i]].position, p = d.vertices[d.indices[i + 1]].position,
                   c = d.vertices[d.indices[i + 2]].position;
        // The cross product follows the winding a, p, c and its length is twice the triangle's
        // area. A triangle collapsed to a line gives zero, which passes; only one whose normal
        // clearly points back at the centre counts as inward.
        const Vec3 n = glm::cross(p - a, c - a);
        if (glm::dot(n, (a + p + c) / 3.0f - centre) < -1e-6f) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

INSTANTIATE_TEST_SUITE_P(Primitives, MeshShapeTest,
                         ::testing::Values(ShapeCase{"box", Mesh::box({1, 2, 3})},
                                           ShapeCase{"sphere", Mesh::sphere(0.5f)},
                                           ShapeCase{"capsule", Mesh::capsule(0.5f, 2)},
                                           ShapeCase{"cylinder", Mesh::cylinder(0.5f, 2)},
                                           ShapeCase{"cone", Mesh::cone(0.5f, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, FlatShapesFaceTheirStatedSideAndTerrainsFollowTheirHeights) {
    MeshData plane = buildMeshData(Mesh::plane(4, 4));
    for (const Vertex& v : plane.vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
    EXPECT_EQ(plane.indices.size(), 6u);
    MeshData quad = buildMeshData(Mesh::quad(1, 1));
    for (const Vertex& v : quad.vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));

    auto field = std::make_shared<HeightField>(generateHeightField({50, 8, 30}, 17, 7, 0.1f, 3));
    ASSERT_EQ(field->columns, 17);
    MeshData t = buildMeshData(Mesh::terrainOf(field));
    EXPECT_EQ(t.vertices.size(), 17u * 17u);
    // 17 points a side leave 16 cells a side, and each cell is two triangles: 16 * 16 * 6 = 1536
    // indices.
    EXPECT_EQ(t.indices.size(), 16u * 16u * 6u);
    for (const Vertex& v : t.vertices) {
        EXPECT_NEAR(v.position.y, field->sample(v.position.x, v.position.z), 1e-3f);
        EXPECT_GT(v.normal.y, 0);
    }
    const Aabb b = Mesh::terrainOf(field).bounds();
    EXPECT_GE(b.min.y, 0);
    EXPECT_LE(b.max.y, 8);
    // The terrain runs from 0 to its size along x; one centred on the origin would end at 25.
    EXPECT_EQ(b.max.x, 50);
}

TEST(MeshTest, HeightFieldSamplesBetweenGridPointsAndClampsAtTheEdges) {
    HeightField f;
    f.columns = f.rows = 2;
    f.size = {10, 1, 10};
    f.heights = {0, 2, 4, 6};  // z = 0 row, then z = 10 row
    // The middle blends all four corners equally: (0 + 2 + 4 + 6) / 4 = 3. The next point sits on
    // column 1 of row 0 and reads 2 alone.
    EXPECT_FLOAT_EQ(f.sample(5, 5), 3);
    EXPECT_FLOAT_EQ(f.sample(10, 0), 2);
    EXPECT_FLOAT_EQ(f.sample(-5, 20), 4);  // clamped to the corner
    // The same seed gives the same hills, another seed other hills.
    auto a = generateHeightField({20, 5, 20}, 9, 3, 0.2f, 2), b = generateHeightField({20, 5, 20}, 9, 3, 0.2f, 2);
    auto c = generateHeightField({20, 5, 20}, 9, 4, 0.2f, 2);
    EXPECT_EQ(a.heights, b.heights);
    EXPECT_NE(a.heights, c.heights);
    std::string error;
    HeightField none;
    EXPECT_FALSE(loadHeightField("/nonexistent/h.png", {1, 1, 1}, none, error));
    EXPECT_NE(error.find("/nonexistent/h.png"), std::string::npos);
}

TEST(MeshTest, EqualShapesShareAKeyAndDifferentOnesDoNot) {
    EXPECT_EQ(Mesh::box({1, 1, 1}).key(), Mesh::box({1, 1, 1}).key());
    EXPECT_NE(Mesh::box({1, 1, 1}).key(), Mesh::box({1, 2, 1}).key());
    // Both shapes are built from a leading 1, so the key has to carry the kind of shape as well as
    // its numbers.
    EXPECT_NE(Mesh::sphere(1).key(), Mesh::cylinder(1, 1).key());
}

TEST(TextureSourceTest, GeneratedPatternsHaveTheirSizeAndColours) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(generatePixels(TextureSource::solid({1, 0, 0, 1}), px, w, h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(px, (std::vector<uint8_t>{255, 0, 0, 255}));
    ASSERT_TRUE(generatePixels(TextureSource::checker(8, 2, Color::white(), Color::black()), px, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(px[0], 255);                // top-left cell: a
    // Two cells across 8 pixels make each 4 wide. Pixels are four bytes, row by row, so column 4
    // of row 0 starts at byte 16 and column 4 of row 4 at byte (4 * 8 + 4) * 4 = 144.
    EXPECT_EQ(px[(0 * 8 + 4) * 4], 0);    // next cell along: b
    EXPECT_EQ(px[(4 * 8 + 4) * 4], 255);  // diagonal: a again
    EXPECT_FALSE(generatePixels(TextureSource::file("/x.png"), px, w, h));
    EXPECT_NE(TextureSource::solid({1, 0, 0, 1}).key(), TextureSource::solid({0, 1, 0, 1}).key());
}

// ---------------------------------------------------------------- culling and cameras

class CameraMathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object* o = engine.createObject("Camera");
        o->setPosition({0, 0, 0});
        cam = o->addComponent<Camera>();
        cam->farClip = 100;
    }
    // Built anew from the camera's current pose on each call. The order matters: the view matrix
    // takes world to camera space first, then the projection applies.
    Frustum frustum() const {
        return Frustum::fromViewProjection(cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix());
    }
    static Aabb unitBoxAt(Vec3 c) { return {c - Vec3(0.5f), c + Vec3(0.5f)}; }
    Engine engine;
    Camera* cam = nullptr;
};

TEST_F(CameraMathsTest, BoxesOutsideTheViewAreCulledAndBoxesInsideAreNot) {
    // With a 60 degree vertical view, half the view's height 10 ahead is 10 * tan 30 = 5.77 and
    // half its width 5.77 * 16 / 9 = 10.26. The box at x = -10.5 reaches in to -10 and is kept;
    // the one at -12 reaches only -11.5 and is outside even at its back face, where the half width
    // is 10.78.
    struct Case {
        const char* what;
        Vec3 at;
        bool visible;
    } cases[] = {
        {"ahead", {0, 0, 10}, true},
        {"behind the camera", {0, 0, -10}, false},
        {"beyond the far plane", {0, 0, 150}, false},
        {"far to the side", {60, 0, 10}, false},
        {"straddling the near plane", {0, 0, 0}, true},
        {"just inside the left edge", {-10.5f, 0, 10}, true},
        {"just outside the left edge", {-12, 0, 10}, false},
        {"above the view", {0, 30, 10}, false},
    };
    const Frustum f = frustum();
    for (const Case& c : cases) EXPECT_EQ(f.intersects(unitBoxAt(c.at)), c.visible) << c.what;

    cam->object().setEuler({0, 180, 0});  // turned round: behind is now ahead
    EXPECT_TRUE(frustum().intersects(unitBoxAt({0, 0, -10})));
    EXPECT_FALSE(frustum().intersects(unitBoxAt({0, 0, 10})));
}

TEST_F(CameraMathsTest, MovedBoundsHoldTheMovedBox) {
    Mat4 m = glm::translate(Mat4(1), Vec3(5, 0, 0)) * glm::mat4_cast(fromEuler(0, 45, 0));
    Aabb b = transformBounds({Vec3(-1), Vec3(1)}, m);
    // Turning the 2-unit cube by 45 degrees about y puts an edge at sqrt(2) from its axis, so x
    // reaches 5 + 1.414; y is untouched by that turn.
    EXPECT_NEAR(b.max.x, 5 + std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.min.y, -1, 1e-4f);
}

TEST_F(CameraMathsTest, WorldPointsMapToScreenPixelsAndBack) {
    const Vec2 screen{1280, 720};
    Vec3 centre = cam->worldToScreenPoint({0, 0, 10}, screen);
    EXPECT_NEAR(centre.x, 640, 1e-2f);
    EXPECT_NEAR(centre.y, 360, 1e-2f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    // Up in the world is up on screen (smaller y); right is right.
    Vec3 upRight = cam->worldToScreenPoint({1, 1, 10}, screen);
    EXPECT_GT(upRight.x, 640);
    EXPECT_LT(upRight.y, 360);
    // The top edge of the view is half the field of view above the axis.
    Vec3 top = cam->worldToScreenPoint({0, 10 * std::tan(30 * kDeg2Rad), 10}, screen);
    EXPECT_NEAR(top.y, 0, 0.05f);
    Vec3 origin, dir;
    cam->screenPointToRay({upRight.x, upRight.y}, screen, origin, dir);
    Vec3 expected = glm::normalize(Vec3(1, 1, 10));
    EXPECT_NEAR(glm::dot(dir, expected), 1.0f, 1e-4f);
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -5}, screen).z, 0);  // behind
}

TEST_F(CameraMathsTest, TheLayerMaskSelectsLayers) {
    cam->cullingMask = (1 << 8) | (1 << 13);
    EXPECT_TRUE(cam->drawsLayer(8));
    EXPECT_TRUE(cam->drawsLayer(13));
    EXPECT_FALSE(cam->drawsLayer(0));
    // -1 has all bits set, including the sign bit that layer 31 uses.
    cam->cullingMask = -1;
    EXPECT_TRUE(cam->drawsLayer(31));
}

}  // namespace
}  // namespace sl
