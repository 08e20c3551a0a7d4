// Meshes as scene data: a primitive kind with its sizes, or a height-field terrain, and the
// geometry each one becomes. Geometry is plain data so it is built and tested without GL.
//
// In scene files ("mesh" field):
//   {"box": [x, y, z]} or {"box": s}      centred box of that size
//   {"sphere": r}                         radius r
//   {"capsule": [r, h]}                   along Y, total height h (at least 2r)
//   {"cylinder": [r, h]}, {"cone": [r, h]} along Y, centred; the cone's tip at +h/2
//   {"plane": [x, z]}                     on XZ facing +Y
//   {"quad": [x, y]}                      on XY facing -Z, drawn from both sides (marks, flashes)
//   {"terrain": {"size": [x, y, z], "heights": "textures/h.png"}}   grey levels 0..1 -> 0..y
//   {"terrain": {"size": [x, y, z], "noise": {"seed": 1, "frequency": 0.02, "octaves": 4},
//                "resolution": 65}}                                  generated hills
// A terrain spans [0, x] by [0, z] from its object's origin, heights 0..y.
#pragma once

#include "engine/core/describe.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sl {

struct Aabb {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

// Heights of a terrain on a regular grid, row-major (z rows of x samples), in world units.
struct HeightField {
    int columns = 0, rows = 0;  // samples along x and z, at least 2 each
    Vec3 size{0};               // world extent
    std::vector<float> heights;

    float at(int x, int z) const { return heights[static_cast<size_t>(z) * columns + x]; }
    // Height under a point in the terrain's local x/z, bilinear; clamped at the edges.
    float sample(float x, float z) const;
};

enum class MeshKind : uint8_t { None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Terrain };

struct Mesh {
    MeshKind kind = MeshKind::None;
    // Box: full size. Sphere: x = radius. Capsule, cylinder, cone: x = radius, y = height.
    // Plane: x and z. Quad: x and y.
    Vec3 size{1, 1, 1};
    std::shared_ptr<const HeightField> terrain;

    // Identifies the geometry, so meshes of the same kind and size share one GPU buffer.
    std::string key() const;
    // Local bounds.
    Aabb bounds() const;
    bool doubleSided() const { return kind == MeshKind::Quad; }
    // Same geometry (terrains: the same height field).
    bool sameShape(const Mesh& o) const { return kind == o.kind && size == o.size && terrain == o.terrain; }

    static Mesh box(Vec3 size) { return {MeshKind::Box, size, nullptr}; }
    static Mesh sphere(float radius) { return {MeshKind::Sphere, {radius, radius, radius}, nullptr}; }
    static Mesh capsule(float radius, float height) { return {MeshKind::Capsule, {radius, height, radius}, nullptr}; }
    static Mesh cylinder(float radius, float height) { return {MeshKind::Cylinder, {radius, height, radius}, nullptr}; }
    static Mesh cone(float radius, float height) { return {MeshKind::Cone, {radius, height, radius}, nullptr}; }
    static Mesh plane(float x, float z) { return {MeshKind::Plane, {x, 0, z}, nullptr}; }
    static Mesh quad(float x, float y) { return {MeshKind::Quad, {x, y, 0}, nullptr}; }
    static Mesh terrainOf(std::shared_ptr<const HeightField> h);
};

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles a, b, c with (b - a) x (c - a) pointing outward
};

// The triangles of a mesh (empty for MeshKind::None).
MeshData buildMeshData(const Mesh& mesh);

// Height fields: generated hills (smooth value noise) or read from a grey image; false with a
// reason in `error` for an unreadable image.
HeightField generateHeightField(Vec3 size, int resolution, uint32_t seed, float frequency, int octaves);
bool loadHeightField(const std::string& imagePath, Vec3 size, HeightField& out, std::string& error);

template <>
const FieldCodec& CodecFor<Mesh>::get();

}  // namespace sl
