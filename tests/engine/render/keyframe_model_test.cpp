// [render] The keyframe model reader: a small MD2 file of our own (known vertices, frames and
// texture coordinates, and the ways a file can be broken), clip tables, and one packaged
// soldier with its clips and attachment points.
#include "engine/render/keyframe_model.h"
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sl {
namespace {

// Writes a tiny MD2 file into a byte buffer field by field, then has the reader turn it into a
// model whose positions, texture coordinates and names are known in advance. The refusal test
// takes a fresh copy of the same buffer, damages one spot and looks for the matching reason in the
// error. Clip tables are read from text in the same way. The last test needs a model from the art
// directory and skips when that is not there.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}
void putF(std::vector<uint8_t>& b, size_t at, float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
}
void put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xff);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

// A square of two triangles, 4 vertices, 4 texture coordinates, 2 frames: frame 1 lifts the
// square by 2 file units (file +Z, the engine's +Y).
std::vector<uint8_t> squareMd2() {
    // A frame is three floats of scale, three of translation and a 16-byte name, 40 bytes in all,
    // then 4 bytes a vertex: 56 here.
    const int numXyz = 4, numSt = 4, numTris = 2, numFrames = 2, frameSize = 40 + 4 * numXyz;
    // The parts follow one another without gaps. The header is the 4-byte tag and 16 ints, 68
    // bytes; one 64-byte skin name puts the texture coordinates at 132, the triangles at 148 and
    // the frames at 172, and the file ends at 172 + 2 * 56 = 284.
    const int ofsSkins = 68, ofsSt = ofsSkins + 64, ofsTris = ofsSt + 4 * numSt, ofsFrames = ofsTris + 12 * numTris;
    // The zero fill matters: it ends the names, which are copied without a terminator, and
    // supplies the fields not written below, such as the y translation and the normal index.
    std::vector<uint8_t> b(static_cast<size_t>(ofsFrames + frameSize * numFrames), 0);
    std::memcpy(b.data(), "IDP2", 4);
    const int32_t header[] = {8,
                              64,
                              32,
                              frameSize,
                              1,
                              numXyz,
                              numSt,
                              numTris,
                              0,
                              numFrames,
                              ofsSkins,
                              ofsSt,
                              ofsTris,
                              ofsFrames,
                              static_cast<int32_t>(b.size()),
                              static_cast<int32_t>(b.size())};
    for (int i = 0; i < 16; ++i) put32(b, 4 + 4 * i, header[i]);
    std::memcpy(&b[ofsSkins], "skins/square.png", 16);
    const int st[4][2] = {{0, 0}, {63, 0}, {63, 31}, {0, 31}};
    for (int i = 0; i < 4; ++i) {
        put16(b, ofsSt + 4 * i, st[i][0]);
        put16(b, ofsSt + 4 * i + 2, st[i][1]);
    }
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            // A triangle is three vertex numbers and then, 6 bytes on, three texture coordinate
            // numbers. They match here, so no vertex needs two coordinates and the model keeps 4
            // vertices.
            put16(b, ofsTris + 12 * t + 2 * k, tris[t][k]);
            put16(b, ofsTris + 12 * t + 6 + 2 * k, tris[t][k]);
        }
    const uint8_t xyz[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int f = 0; f < numFrames; ++f) {
        const size_t p = static_cast<size_t>(ofsFrames + frameSize * f);
        for (int k = 0; k < 3; ++k) putF(b, p + 4 * k, 0.5f);  // scale
        putF(b, p + 12, 1);                                    // translate x
        putF(b, p + 20, f * 2.0f);                             // translate z
        std::memcpy(&b[p + 24], f ? "lift001" : "rest000", 7);
        for (int v = 0; v < 4; ++v) std::memcpy(&b[p + 40 + 4 * v], xyz[v], 3);
    }
    return b;
}

TEST(KeyframeModelFile, OurSquareReadsWithItsVerticesFramesAndTextureCoordinates) {
    KeyframeModel m;
    std::string error;
    ASSERT_TRUE(readMd2(squareMd2(), m, error)) << error;
    ASSERT_EQ(m.frames.size(), 2u);
    EXPECT_EQ(m.frames[1].name, "lift001");
    EXPECT_EQ(m.skins, std::vector<std::string>{"skins/square.png"});
    EXPECT_EQ(m.vertexCount(), 4u);
    EXPECT_EQ(m.indices.size(), 6u);
    // File vertex 2 is (10, 10, 0) * 0.5 + (1, 0, 2f): file (6, 5, 2) in frame 1, which the
    // engine sees as (-5, 2, 6) (left is -x, up is y, forward is z).
    const auto it = std::find(m.source.begin(), m.source.end(), 2u);
    ASSERT_NE(it, m.source.end());
    const size_t d = static_cast<size_t>(it - m.source.begin());
    EXPECT_EQ(m.frames[1].positions[d], Vec3(-5, 2, 6));
    EXPECT_EQ(m.frames[0].positions[d], Vec3(-5, 0, 6));
    // Texel numbers become the middle of the texel: (63 + 0.5) / 64 and (31 + 0.5) / 32.
    EXPECT_NEAR(m.uvs[d].x, 63.5f / 64, 1e-6f);
    EXPECT_NEAR(m.uvs[d].y, 31.5f / 32, 1e-6f);
    // The square faces up in the file (+Z): its normals face the engine's up.
    for (const Vec3& n : m.frames[0].normals) EXPECT_GT(std::abs(n.y), 0.99f);
}

TEST(KeyframeModelFile, BrokenFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        void (*breakIt)(std::vector<uint8_t>&);
        const char* reason;
    };
    // Byte 68 + 64 + 16 = 148 is the first triangle's first vertex number; 9 is past the 4
    // vertices. Byte 40 holds the frame count. Losing 10 of 284 bytes cuts into the last frame,
    // and 40 bytes are fewer than the 68 of the header.
    const Case cases[] = {
        {"another format", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not an MD2 file"},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }, "frames run past the end"},
        {"a triangle past the vertices", [](std::vector<uint8_t>& b) { put16(b, 68 + 64 + 16, 9); }, "names a vertex"},
        {"no frames", [](std::vector<uint8_t>& b) { put32(b, 40, 0); }, "no vertices, triangles, frames"},
        {"a header only", [](std::vector<uint8_t>& b) { b.resize(40); }, "not an MD2 file"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = squareMd2();
        c.breakIt(b);
        KeyframeModel m;
        std::string error;
        EXPECT_FALSE(readMd2(b, m, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(KeyframeModelFile, ClipTablesReadNamesRangesAndRatesAndRefuseClipsOutsideTheFrames) {
    std::vector<KeyframeModel::Clip> clips;
    std::string error;
    ASSERT_TRUE(readClipTable("// name start end fps\n\nwalk0   0  9  30\nstand0 10 10 4 // held\n", 12, clips, error))
        << error;
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].name, "walk0");
    // Both ends belong to the clip: 9 - 0 + 1 = 10 frames. With 12 frames in the model the last
    // number allowed is 11, which is why a clip ending at 20 is refused.
    EXPECT_EQ(clips[0].frames(), 10);
    EXPECT_EQ(clips[1].fps, 4);
    EXPECT_FALSE(readClipTable("run 5 20 30\n", 12, clips, error));
    EXPECT_NE(error.find("outside the model's 12 frames"), std::string::npos) << error;
    EXPECT_FALSE(readClipTable("run 5\n", 12, clips, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

// Extracted at build time from the packaged models (tools/art_manifest.json).
TEST(KeyframeModelFile, ThePackagedSoldierHasItsFramesClipsAndTagPoints) {
    const std::string path = artFile("models/soldier.md2");
    if (path.empty()) GTEST_SKIP() << "the packaged models were not extracted into " << artDir();
    KeyframeModel m;
    std::string error;
    ASSERT_TRUE(loadKeyframeModel(path, m, error)) << error;
    EXPECT_EQ(m.frames.size(), 1007u);
    EXPECT_GT(m.indices.size() / 3, 1500u);
    const KeyframeModel::Clip* walk = m.clip("walk0");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->first, 174);
    EXPECT_EQ(walk->last, 204);
    EXPECT_EQ(walk->fps, 30);
    ASSERT_NE(m.clip("death1"), nullptr);

    // The head's point sits at the top of the standing body, looking forward (+Z).
    const KeyframeModel::Tag* head = m.tag("tag_head");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->frames.size(), 1007u);
    ASSERT_NE(m.tag("tag_rweapon"), nullptr);
    float lo = 1e9f, hi = -1e9f;
    Vec3 centre(0);
    const KeyframeModel::Frame& f0 = m.frames[static_cast<size_t>(m.clip("stand0")->first)];
    for (const Vec3& p : f0.positions) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        centre += p / static_cast<float>(f0.positions.size());
    }
    // The matrix is stored by columns: column 3 is the point's position and column 2 the direction
    // its z axis takes.
    const Mat4& h = head->frames[static_cast<size_t>(m.clip("stand0")->first)];
    EXPECT_GT(h[3].y, lo + 0.75f * (hi - lo));
    EXPECT_GT(h[2].z, 0.7f) << "the head faces forward";

    // Triangles face outward: most face normals point away from the body's middle axis.
    int outward = 0;
    const size_t tris = m.indices.size() / 3;
    for (size_t i = 0; i < tris; ++i) {
        const Vec3 a = f0.positions[m.indices[3 * i]], b = f0.positions[m.indices[3 * i + 1]],
                   c = f0.positions[m.indices[3 * i + 2]];
        const Vec3 mid = (a + b + c) / 3.0f;
        Vec3 away = mid - centre;
        // Without the height, faces are judged against the upright line through the body, not a
        // single point.
        away.y = 0;
        outward += dot(cross(b - a, c - a), away) > 0;
    }
    // A body is not convex, so some sound faces, such as the inside of a leg, look toward the
    // axis. Reversed winding would turn the share round, to below 30%.
    EXPECT_GT(outward, static_cast<int>(tris * 0.7)) << outward << " of " << tris;
}

}  // namespace
}  // namespace sl
