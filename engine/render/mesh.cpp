// Primitive and terrain geometry, height fields, and the "mesh" field codec.
#include "engine/render/mesh.h"

#include "engine/content/json_util.h"
#include "engine/content/load_context.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>

namespace sl {

namespace {

// Segments around the axis. Rings hold one vertex more than this, because the seam repeats the
// first position with u = 1 instead of 0.
constexpr int kSlices = 24;
// Bands from pole to pole. It must stay even, since buildRoundBody takes ring kStacks / 2 as the
// equator.
constexpr int kStacks = 16;

// Appends vertices and triangles to a MeshData it refers to but does not own, so that data must
// outlive the builder.
class Builder {
public:
    explicit Builder(MeshData& d) : d_(d) {}
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        d_.vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(d_.vertices.size() - 1);
    }
    // Keeps every triangle facing the way its vertex normals point, so each generator only has
    // to get positions and normals right.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vertex &va = d_.vertices[a], &vb = d_.vertices[b], &vc = d_.vertices[c];
        Vec3 n = glm::cross(vb.position - va.position, vc.position - va.position);
        // The cross product's length is twice the area, so this drops triangles whose doubled area
        // is below 1e-7. They have no dependable direction to compare with the normals.
        if (glm::dot(n, n) < 1e-14f) return;  // degenerate (sphere poles)
        // Swapping two corners reverses the winding. The result has (b - a) x (c - a) on the same
        // side as the summed vertex normals.
        if (glm::dot(n, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        d_.indices.insert(d_.indices.end(), {a, b, c});
    }
    // The corners must go round the edge in order, either way round, because the split runs along
    // a-c. Where two corners coincide, as at a pole, one half is dropped and the other still
    // closes the surface.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }

private:
    MeshData& d_;
};

void buildBox(Builder& b, Vec3 half) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        // Picks the face's horizontal axis. The top and bottom need a fixed one, because the cross
        // product of Y with a normal along Y is zero. On the side faces v then comes out as +Y, so
        // textures stand upright.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
        Vec3 v = glm::cross(n, u);
        Vec3 c = n * half;
        // Multiplying by component picks the half extent along each axis. For half = (1, 2, 3) and
        // the +X face, c is (1, 0, 0), hu is (0, 0, -3) and hv is (0, 2, 0). Faces share no
        // vertices, since each needs its own flat normal.
        Vec3 hu = u * half, hv = v * half;
        uint32_t i0 = b.vertex(c - hu - hv, n, {0, 1});
        uint32_t i1 = b.vertex(c + hu - hv, n, {1, 1});
        uint32_t i2 = b.vertex(c + hu + hv, n, {1, 0});
        uint32_t i3 = b.vertex(c - hu + hv, n, {0, 0});
        b.quad(i0, i1, i2, i3);
    }
}

// A sphere of radius r whose upper half is raised and lower half lowered by `halfGap` (capsules).
void buildRoundBody(Builder& b, float r, float halfGap) {
    struct Ring {
        float phi, yOffset;
    };
    std::vector<Ring> rings;
    // Both loops include the equator, so it appears twice, once raised and once lowered. The band
    // of quads between those two rings is the capsule's straight wall.
    for (int i = 0; i <= kStacks / 2; ++i) rings.push_back({kPi * i / kStacks, halfGap});
    for (int i = kStacks / 2; i <= kStacks; ++i) rings.push_back({kPi * i / kStacks, -halfGap});
    // Without a gap the two equators coincide, so the second is removed. With 16 stacks the upper
    // half fills entries 0 to 8, and entry 9 is the duplicate.
    if (halfGap <= 0) rings.erase(rings.begin() + kStacks / 2 + 1);
    const float total = 2 * (r + halfGap);
    std::vector<uint32_t> prev, cur;
    for (const Ring& ring : rings) {
        cur.clear();
        for (int s = 0; s <= kSlices; ++s) {
            float theta = 2 * kPi * s / kSlices;
            Vec3 n{std::sin(ring.phi) * std::cos(theta), std::cos(ring.phi), std::sin(ring.phi) * std::sin(theta)};
            Vec3 p = n * r + Vec3(0, ring.yOffset, 0);
            // v runs from 0 at the top to 1 at the bottom by height. With r = 0.5 and halfGap =
            // 0.5 the total is 2, so the upper equator at y = 0.5 gets (1 - 0.5) / 2 = 0.25.
            cur.push_back(b.vertex(p, n, {static_cast<float>(s) / kSlices, (total * 0.5f - p.y) / total}));
        }
        if (!prev.empty())
            for (int s = 0; s < kSlices; ++s) b.quad(prev[s], prev[s + 1], cur[s + 1], cur[s]);
        // Keeps this ring for the next band and reuses the other vector's storage, which is
        // cleared at the top of the loop.
        std::swap(prev, cur);
    }
}

// Makes a flat disc as a fan around its own centre. The rim vertices are new ones, because those
// of the tube carry sideways normals and would shade the edge as if it were round. The texture
// shows the circle that fits inside its square.
void buildCap(Builder& b, float r, float y, Vec3 n) {
    uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int s = 0; s <= kSlices; ++s) {
        float t = 2 * kPi * s / kSlices;
        ring.push_back(b.vertex({std::cos(t) * r, y, std::sin(t) * r}, n, {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)}));
    }
    for (int s = 0; s < kSlices; ++s) b.tri(centre, ring[s], ring[s + 1]);
}

// A cylinder (topRadius == r) or a cone (topRadius == 0), centred on the origin along Y.
void buildTube(Builder& b, float r, float topRadius, float h) {
    const float hh = h * 0.5f;
    // Tilts the side normals upward to stand square to the wall. A cylinder gives 0; a cone with r
    // = 1 and h = 2 gives 0.5, and (1, 0.5) is perpendicular to the wall direction (-1, 2). The
    // floor under h avoids dividing by zero.
    const float slope = (r - topRadius) / std::max(h, 1e-6f);
    std::vector<uint32_t> bottom, top;
    for (int s = 0; s <= kSlices; ++s) {
        float t = 2 * kPi * s / kSlices;
        Vec3 dir{std::cos(t), 0, std::sin(t)};
        Vec3 n = glm::normalize(dir + Vec3(0, slope, 0));
        float u = static_cast<float>(s) / kSlices;
        bottom.push_back(b.vertex(dir * r + Vec3(0, -hh, 0), n, {u, 1}));
        // On a cone these vertices all sit at the apex, yet each keeps the normal and u of its own
        // slice, which one shared tip could not.
        top.push_back(b.vertex(dir * topRadius + Vec3(0, hh, 0), n, {u, 0}));
    }
    for (int s = 0; s < kSlices; ++s) {
        if (topRadius > 0)
            b.quad(bottom[s], bottom[s + 1], top[s + 1], top[s]);
        else
            b.tri(bottom[s], bottom[s + 1], top[s]);
    }
    buildCap(b, r, -hh, {0, -1, 0});
    if (topRadius > 0) buildCap(b, topRadius, hh, {0, 1, 0});
}

// Needs at least two rows and two columns, or the spacing divides by zero; buildMeshData checks
// that. The ground starts at the origin corner and extends along +X and +Z rather than being
// centred.
void buildTerrain(Builder& b, const HeightField& f) {
    const float dx = f.size.x / (f.columns - 1), dz = f.size.z / (f.rows - 1);
    for (int z = 0; z < f.rows; ++z) {
        for (int x = 0; x < f.columns; ++x) {
            // Neighbour indices are clamped to stay inside the grid at the border. Inside it the
            // normal comes from the height difference across two cells: 1 on the left and 3 on the
            // right with dx = 2 give x = -0.5, leaning downhill.
            float hl = f.at(std::max(x - 1, 0), z), hr = f.at(std::min(x + 1, f.columns - 1), z);
            float hd = f.at(x, std::max(z - 1, 0)), hu = f.at(x, std::min(z + 1, f.rows - 1));
            Vec3 n = glm::normalize(Vec3((hl - hr) / (2 * dx), 1, (hd - hu) / (2 * dz)));
            b.vertex({x * dx, f.at(x, z), z * dz}, n,
                     {static_cast<float>(x) / (f.columns - 1), static_cast<float>(z) / (f.rows - 1)});
        }
    }
    for (int z = 0; z + 1 < f.rows; ++z)
        for (int x = 0; x + 1 < f.columns; ++x) {
            // Vertices were pushed row by row, so this is the cell's first corner, provided the
            // builder was empty at the start. With 65 columns, cell x = 3, z = 2 has corners 133,
            // 134, 199 and 198.
            uint32_t i = static_cast<uint32_t>(z * f.columns + x);
            b.quad(i, i + 1, i + 1 + f.columns, i + f.columns);
        }
}

// Smooth value noise in 0..1 from a seeded lattice hash.
float lattice(int x, int z, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and overflow are fine and
    // the same point and seed give the same value on each run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result covers 0 to 1 with both ends
    // included.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float valueNoise(float x, float z, uint32_t seed) {
    // floor rather than a plain cast, which would round negative coordinates towards zero and make
    // the cells on both sides of 0 share a corner index.
    int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
    float fx = x - x0, fz = z - z0;
    // Eases the blend so that its slope is zero at the lattice lines and no creases show there:
    // 0.25 becomes 0.15625, while 0, 0.5 and 1 stay put.
    fx = fx * fx * (3 - 2 * fx);
    fz = fz * fz * (3 - 2 * fz);
    float a = lattice(x0, z0, seed), b = lattice(x0 + 1, z0, seed);
    float c = lattice(x0, z0 + 1, seed), d = lattice(x0 + 1, z0 + 1, seed);
    return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz;
}

}  // namespace

// Blends the four surrounding heights, with x and z measured from the field's corner. Points
// outside take the height at the nearest edge, and a field too small to have a cell gives 0.
// Inside a cell this can differ a little from the drawn ground, which is two flat triangles.
float HeightField::sample(float x, float z) const {
    if (columns < 2 || rows < 2) return 0;
    float gx = clamp(x / size.x, 0, 1) * (columns - 1), gz = clamp(z / size.z, 0, 1) * (rows - 1);
    // Holds the cell back by one at the far edge so that x0 + 1 exists. With 65 columns and x =
    // size.x, gx is 64, x0 is 63 and fx is 1, which gives the last column exactly.
    int x0 = std::min(static_cast<int>(gx), columns - 2), z0 = std::min(static_cast<int>(gz), rows - 2);
    float fx = gx - x0, fz = gz - z0;
    float a = at(x0, z0), b = at(x0 + 1, z0), c = at(x0, z0 + 1), d = at(x0 + 1, z0 + 1);
    return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz;
}

Mesh Mesh::terrainOf(std::shared_ptr<const HeightField> h) {
    Mesh m;
    m.kind = MeshKind::Terrain;
    // Must be read before the pointer is moved away below. A null field gives a terrain of zero
    // size, which has empty bounds and builds no geometry.
    m.size = h ? h->size : Vec3(0);
    m.terrain = std::move(h);
    return m;
}

std::string Mesh::key() const {
    // Terrain is identified by its field's address, since the size says nothing about the heights.
    // Two equal fields therefore have different keys, and a key is meaningful only while its field
    // is alive.
    if (kind == MeshKind::Terrain) return fmt::format("terrain:{}", static_cast<const void*>(terrain.get()));
    // Primitives of the same kind whose sizes agree to four decimals get the same text.
    return fmt::format("{}:{:.4f},{:.4f},{:.4f}", static_cast<int>(kind), size.x, size.y, size.z);
}

// Must agree with the shapes buildMeshData makes. size.x is a radius for the round kinds and a
// full width for box, plane and quad.
Aabb Mesh::bounds() const {
    const float r = size.x;
    switch (kind) {
        case MeshKind::None: return {};
        case MeshKind::Box: return {-size * 0.5f, size * 0.5f};
        case MeshKind::Sphere: return {Vec3(-r), Vec3(r)};
        case MeshKind::Capsule: {
            // A capsule shorter than its own diameter counts as a sphere, matching the gap clamped
            // at 0 in buildMeshData. With r = 0.5 and a height of 2, hh is 1.
            float hh = std::max(size.y * 0.5f, r);
            return {{-r, -hh, -r}, {r, hh, r}};
        }
        case MeshKind::Cylinder:
        case MeshKind::Cone: return {{-r, -size.y * 0.5f, -r}, {r, size.y * 0.5f, r}};
        // The small thickness keeps a flat mesh from having a box with no volume.
        case MeshKind::Plane: return {{-size.x * 0.5f, -0.001f, -size.z * 0.5f}, {size.x * 0.5f, 0.001f, size.z * 0.5f}};
        case MeshKind::Quad: return {{-size.x * 0.5f, -size.y * 0.5f, -0.001f}, {size.x * 0.5f, size.y * 0.5f, 0.001f}};
        case MeshKind::Terrain: {
            if (!terrain || terrain->heights.empty()) return {};
            // Scans every height on each call, so the cost grows with the field.
            auto [lo, hi] = std::minmax_element(terrain->heights.begin(), terrain->heights.end());
            return {{0, *lo, 0}, {terrain->size.x, *hi, terrain->size.z}};
        }
    }
    return {};
}

MeshData buildMeshData(const Mesh& mesh) {
    MeshData d;
    Builder b(d);
    const float r = mesh.size.x;
    switch (mesh.kind) {
        case MeshKind::None: break;
        case MeshKind::Box: buildBox(b, mesh.size * 0.5f); break;
        case MeshKind::Sphere: buildRoundBody(b, r, 0); break;
        case MeshKind::Capsule: buildRoundBody(b, r, std::max(mesh.size.y * 0.5f - r, 0.0f)); break;
        case MeshKind::Cylinder: buildTube(b, r, r, mesh.size.y); break;
        case MeshKind::Cone: buildTube(b, r, 0, mesh.size.y); break;
        case MeshKind::Plane: {
            Vec3 n{0, 1, 0};
            float x = mesh.size.x * 0.5f, z = mesh.size.z * 0.5f;
            // The order in which these four vertices are created is up to the compiler, but each
            // index still lands in its own corner, so the surface is the same either way.
            b.quad(b.vertex({-x, 0, -z}, n, {0, 1}), b.vertex({x, 0, -z}, n, {1, 1}), b.vertex({x, 0, z}, n, {1, 0}),
                   b.vertex({-x, 0, z}, n, {0, 0}));
            break;
        }
        case MeshKind::Quad: {
            // The quad faces -Z, and tri winds it to suit.
            Vec3 n{0, 0, -1};
            float x = mesh.size.x * 0.5f, y = mesh.size.y * 0.5f;
            b.quad(b.vertex({-x, -y, 0}, n, {0, 1}), b.vertex({x, -y, 0}, n, {1, 1}), b.vertex({x, y, 0}, n, {1, 0}),
                   b.vertex({-x, y, 0}, n, {0, 0}));
            break;
        }
        case MeshKind::Terrain:
            // A missing or too small field yields empty geometry instead of a division by zero in
            // buildTerrain.
            if (mesh.terrain && mesh.terrain->columns >= 2 && mesh.terrain->rows >= 2) buildTerrain(b, *mesh.terrain);
            break;
    }
    return d;
}

// Sums octaves of value noise, each with half the strength and twice the frequency of the one
// before. Resolution and octaves are clamped rather than refused, so a request for 5000 samples a
// side gives 1025.
HeightField generateHeightField(Vec3 size, int resolution, uint32_t seed, float frequency, int octaves) {
    HeightField f;
    f.columns = f.rows = std::clamp(resolution, 2, 1025);
    f.size = size;
    f.heights.resize(static_cast<size_t>(f.columns) * f.rows);
    octaves = std::clamp(octaves, 1, 8);
    float norm = 0;
    // The sum of the octave strengths, 1 + 0.5 + 0.25 + 0.125 = 1.875 for four. Dividing by it
    // keeps the noise in 0..1 and so the heights between 0 and size.y.
    for (int o = 0; o < octaves; ++o) norm += std::pow(0.5f, static_cast<float>(o));
    for (int z = 0; z < f.rows; ++z)
        for (int x = 0; x < f.columns; ++x) {
            // Noise is sampled by distance, not by grid index, so another resolution shows the
            // same hills in more or less detail. A frequency of 0.02 puts lattice points 50 units
            // apart.
            float wx = size.x * x / (f.columns - 1), wz = size.z * z / (f.rows - 1);
            float v = 0, amp = 1, freq = frequency;
            for (int o = 0; o < octaves; ++o) {
                // Each octave shifts the seed to read a different lattice, so their patterns do
                // not line up at the origin.
                v += amp * valueNoise(wx * freq, wz * freq, seed + static_cast<uint32_t>(o) * 101u);
                amp *= 0.5f;
                freq *= 2;
            }
            f.heights[static_cast<size_t>(z) * f.columns + x] = v / norm * size.y;
        }
    return f;
}

bool loadHeightField(const std::string& imagePath, Vec3 size, HeightField& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // 16-bit read keeps 16-bit PNGs smooth; 8-bit images are widened.
    stbi_us* px = stbi_load_16(imagePath.c_str(), &w, &h, &n, 1);
    if (!px) {
        error = fmt::format("height map '{}' could not be read: {}", imagePath,
                            stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return false;
    }
    // One row or column has no cells to draw or sample. The pixels must be released on this path
    // as well, and out has not been touched yet.
    if (w < 2 || h < 2) {
        stbi_image_free(px);
        error = fmt::format("height map '{}' is {}x{}; it needs at least 2x2 pixels", imagePath, w, h);
        return false;
    }
    out.columns = w;
    out.rows = h;
    out.size = size;
    out.heights.resize(static_cast<size_t>(w) * h);
    // Maps the full 16-bit range onto the height: 0 gives 0 and 65535 gives size.y. Pixel rows
    // become rows along z in the order they were loaded.
    for (size_t i = 0; i < out.heights.size(); ++i) out.heights[i] = px[i] / 65535.0f * size.y;
    stbi_image_free(px);
    return true;
}

// ---------------------------------------------------------------- codec

namespace {

using content::Json;

// Reads n sizes into out, which must have room for them. A single number fills them all, so "box":
// 2 means a cube with sides of 2.
bool readSizes(const Json& v, int n, float* out, const char* what, std::string& e) {
    if (v.is_number() && n >= 1) {
        for (int i = 0; i < n; ++i) out[i] = v.get<float>();
        return true;
    }
    if (content::readVec(v, out, n)) return true;
    e = fmt::format("{} expects {}, got {}", what, n == 1 ? "a number" : fmt::format("[{} numbers]", n), content::typeName(v));
    return false;
}

bool readTerrain(const Json& t, Mesh& m, LoadContext& ctx, std::string& e) {
    if (!t.is_object()) {
        e = "terrain expects an object with \"size\" and \"heights\" or \"noise\"";
        return false;
    }
    Vec3 size{100, 10, 100};
    // Passing the address of x relies on the vector's three floats lying next to each other.
    if (t.contains("size") && !readSizes(t["size"], 3, &size.x, "terrain size", e)) return false;
    // HeightField::sample divides by both of these. A height of 0 is allowed and gives flat
    // ground.
    if (size.x <= 0 || size.z <= 0) {
        e = "terrain size must be positive along x and z";
        return false;
    }
    auto field = std::make_shared<HeightField>();
    // An image takes precedence: when "heights" is present, "noise" and "resolution" are not
    // looked at.
    if (t.contains("heights")) {
        if (!t["heights"].is_string()) {
            e = "terrain heights expects an image path";
            return false;
        }
        if (!loadHeightField(ctx.assetPath(t["heights"].get<std::string>()), size, *field, e)) return false;
    } else {
        // With neither key present these defaults still produce a noise terrain. A noise option of
        // the wrong type is passed over and keeps its default, whereas a bad resolution is an
        // error.
        uint32_t seed = 1;
        float frequency = 0.02f;
        int octaves = 4, resolution = 65;
        if (t.contains("noise")) {
            const Json& nz = t["noise"];
            if (!nz.is_object()) {
                e = "terrain noise expects {\"seed\", \"frequency\", \"octaves\"}";
                return false;
            }
            if (nz.contains("seed") && nz["seed"].is_number_integer()) seed = nz["seed"].get<uint32_t>();
            if (nz.contains("frequency") && nz["frequency"].is_number()) frequency = nz["frequency"].get<float>();
            if (nz.contains("octaves") && nz["octaves"].is_number_integer()) octaves = nz["octaves"].get<int>();
        }
        if (t.contains("resolution")) {
            if (!t["resolution"].is_number_integer() || t["resolution"].get<int>() < 2) {
                e = "terrain resolution expects a whole number of at least 2";
                return false;
            }
            resolution = t["resolution"].get<int>();
        }
        *field = generateHeightField(size, resolution, seed, frequency, octaves);
    }
    // From here on the field is shared as const, so copies of the mesh can point at the same
    // heights.
    m = Mesh::terrainOf(std::move(field));
    return true;
}

// Decodes the three accepted forms: null for no mesh, a bare name for a standard primitive, or an
// object with one key. The member pointer must really point at a Mesh, since the cast cannot check
// it.
bool readMesh(const Json& j, void* member, LoadContext& ctx, std::string& e) {
    Mesh& m = *static_cast<Mesh*>(member);
    if (j.is_null()) {
        m = Mesh{};
        return true;
    }
    if (j.is_string()) {
        // A bare name gives the unit primitive.
        static const std::pair<const char*, Mesh> named[] = {
            {"box", Mesh::box({1, 1, 1})},       {"sphere", Mesh::sphere(0.5f)},     {"capsule", Mesh::capsule(0.5f, 2)},
            {"cylinder", Mesh::cylinder(0.5f, 2)}, {"cone", Mesh::cone(0.5f, 1)},     {"plane", Mesh::plane(10, 10)},
            {"quad", Mesh::quad(1, 1)}};
        for (auto& [name, mesh] : named)
            if (j.get<std::string>() == name) {
                m = mesh;
                return true;
            }
        e = fmt::format("unknown mesh '{}' (box, sphere, capsule, cylinder, cone, plane, quad or a terrain object)",
                        j.get<std::string>());
        return false;
    }
    // Exactly one key is required because the code below takes the first entry as the kind and
    // would ignore others.
    if (!j.is_object() || j.size() != 1) {
        e = fmt::format("a mesh is one of {{\"box\": [x,y,z]}}, {{\"sphere\": r}}, {{\"capsule\": [r,h]}}, "
                        "{{\"cylinder\": [r,h]}}, {{\"cone\": [r,h]}}, {{\"plane\": [x,z]}}, {{\"quad\": [x,y]}}, "
                        "{{\"terrain\": {{..}}}}; got {}",
                        content::typeName(j));
        return false;
    }
    const std::string kind = j.begin().key();
    const Json& v = j.begin().value();
    float s[3] = {1, 1, 1};
    if (kind == "box") {
        if (!readSizes(v, 3, s, "box", e)) return false;
        m = Mesh::box({s[0], s[1], s[2]});
    } else if (kind == "sphere") {
        if (!readSizes(v, 1, s, "sphere", e)) return false;
        m = Mesh::sphere(s[0]);
    } else if (kind == "capsule" || kind == "cylinder" || kind == "cone") {
        if (!readSizes(v, 2, s, kind.c_str(), e)) return false;
        m = kind == "capsule" ? Mesh::capsule(s[0], s[1]) : kind == "cylinder" ? Mesh::cylinder(s[0], s[1]) : Mesh::cone(s[0], s[1]);
    } else if (kind == "plane" || kind == "quad") {
        if (!readSizes(v, 2, s, kind.c_str(), e)) return false;
        m = kind == "plane" ? Mesh::plane(s[0], s[1]) : Mesh::quad(s[0], s[1]);
    } else if (kind == "terrain") {
        // Returns directly, since readTerrain has its own size rules and the check below is meant
        // for primitives.
        return readTerrain(v, m, ctx, e);
    } else {
        e = fmt::format("unknown mesh kind '{}'", kind);
        return false;
    }
    if (m.size.x < 0 || m.size.y < 0 || m.size.z < 0) {
        e = fmt::format("{} sizes must not be negative", kind);
        return false;
    }
    return true;
}

}  // namespace

template <>
const FieldCodec& CodecFor<Mesh>::get() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const FieldCodec c{"mesh", &readMesh};
    return c;
}

}  // namespace sl
