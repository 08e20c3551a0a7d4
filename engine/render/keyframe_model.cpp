/*
 * Turns the bytes of an MD2 file, and of the .anm and .tag files beside it, into a KeyframeModel
 * in the engine's frame. loadKeyframeModel drives the work: readMd2 runs first because it resets
 * the whole model and yields the frame count, which readClipTable and readTags then check their
 * own data against. The small readers at the top decode little-endian fields from raw bytes and do
 * no bounds checks themselves, so each table is tested with fits before it is walked. Failures
 * come back as false with a reason, and the model may then be partly filled.
 */
#include "engine/render/keyframe_model.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace sl {

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. The bytes are widened to unsigned first because shifting a set bit into the sign of an
// int is best avoided.
int32_t i32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
// The cast to 16 bits brings the sign back: bytes FF FF give 65535 as an int and -1 as the result,
// which lets readMd2 refuse such an index as negative.
int16_t i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
float f32(const uint8_t* p) {
    const uint32_t u = static_cast<uint32_t>(i32(p));
    // Copies the bit pattern with memcpy, since reading an integer through a float pointer would
    // break the aliasing rules.
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Reads a fixed-width text field that ends at the first zero byte or after n bytes, so a name
// filling the whole field needs no terminator.
std::string name(const uint8_t* p, size_t n) {
    size_t len = 0;
    while (len < n && p[len]) ++len;
    return {reinterpret_cast<const char*>(p), len};
}

// The file's Z-up, +X-forward frame into the engine's Y-up, +Z-forward one.
Vec3 toEngine(Vec3 v) { return {-v.y, v.z, v.x}; }

// [offset, offset + count * size) lies inside the file.
bool fits(size_t fileSize, int32_t offset, int32_t count, size_t size) {
    // The signs are tested before the casts, because a negative value turned into size_t would
    // become huge. An empty table passes as long as its offset is not past the end.
    return offset >= 0 && count >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(count) * size <= fileSize;
}

// False means the file could not be opened. An empty file succeeds with no bytes: as an .anm it
// gives no clips, while readMd2 and readTags refuse it as too short.
bool readBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

// The first clip wins when names repeat. The pointer refers into the clips vector, so it is good
// only until that vector changes or the model goes away.
const KeyframeModel::Clip* KeyframeModel::clip(const std::string& n) const {
    for (const Clip& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

const KeyframeModel::Tag* KeyframeModel::tag(const std::string& n) const {
    for (const Tag& t : tags)
        if (t.name == n) return &t;
    return nullptr;
}

bool readMd2(const std::vector<uint8_t>& b, KeyframeModel& out, std::string& error) {
    out = {};
    // The header is 68 bytes, and the size is tested first so that the reads below stay inside the
    // buffer.
    if (b.size() < 68 || std::memcmp(b.data(), "IDP2", 4) != 0) {
        error = "not an MD2 file";
        return false;
    }
    const uint8_t* h = b.data();
    const int32_t version = i32(h + 4);
    if (version != 8) {
        error = "MD2 version " + std::to_string(version) + " is not supported";
        return false;
    }
    out.skinWidth = i32(h + 8);
    out.skinHeight = i32(h + 12);
    const int32_t frameSize = i32(h + 16), numSkins = i32(h + 20), numXyz = i32(h + 24), numSt = i32(h + 28),
                  numTris = i32(h + 32), numFrames = i32(h + 40), ofsSkins = i32(h + 44), ofsSt = i32(h + 48),
                  ofsTris = i32(h + 52), ofsFrames = i32(h + 56);
    // The GL command list and the end offset are not read, so they are not checked: packaged
    // files disagree about them while what is drawn is sound.
    if (numXyz <= 0 || numTris <= 0 || numFrames <= 0 || numSt <= 0 || out.skinWidth <= 0 || out.skinHeight <= 0) {
        error = "an MD2 file with no vertices, triangles, frames or texture coordinates";
        return false;
    }
    // A frame is 24 bytes of scale and offset, a 16-byte name, then 4 bytes for each vertex: 100
    // vertices need 440 bytes. A larger frameSize is accepted, and the frame loop steps by it.
    if (frameSize < 40 + 4 * numXyz) {
        error = "MD2 frames are smaller than their vertices";
        return false;
    }
    // The comma operator sets the message and then returns false. The skin count has not been
    // tested before this, so a negative one is refused here; zero skins is fine.
    if (!fits(b.size(), ofsSkins, numSkins, 64)) return error = "skin names run past the end of the file", false;
    if (!fits(b.size(), ofsSt, numSt, 4)) return error = "texture coordinates run past the end of the file", false;
    if (!fits(b.size(), ofsTris, numTris, 12)) return error = "triangles run past the end of the file", false;
    if (!fits(b.size(), ofsFrames, numFrames, static_cast<size_t>(frameSize)))
        return error = "frames run past the end of the file", false;

    for (int i = 0; i < numSkins; ++i) out.skins.push_back(name(h + ofsSkins + 64 * i, 64));
    // One drawn vertex per (file vertex, texture coordinate) pair the triangles use.
    std::map<std::pair<int, int>, uint32_t> drawn;
    for (int t = 0; t < numTris; ++t) {
        const uint8_t* p = h + ofsTris + 12 * t;
        uint32_t tri[3];
        for (int k = 0; k < 3; ++k) {
            // A triangle is 12 bytes: three vertex indices, then three texture coordinate indices
            // in the same corner order.
            const int v = i16(p + 2 * k), st = i16(p + 6 + 2 * k);
            if (v < 0 || v >= numXyz || st < 0 || st >= numSt) {
                error = "triangle " + std::to_string(t) + " names a vertex the file does not have";
                return false;
            }
            // The candidate index is the current length of source, which is where a new pair is
            // about to be appended. A pair seen before keeps its old index. File vertex 5 used
            // with coordinates 2 and 9 becomes two drawn vertices.
            auto [it, added] = drawn.emplace(std::make_pair(v, st), static_cast<uint32_t>(out.source.size()));
            if (added) {
                out.source.push_back(static_cast<uint32_t>(v));
                const uint8_t* s = h + ofsSt + 4 * st;
                // Skin coordinates are whole texels, and the half moves the sample to the texel's
                // centre: texel 0 of a 256-wide skin gives u = 0.5 / 256. uvs grows in step with
                // source, so one index serves both.
                out.uvs.push_back({(i16(s) + 0.5f) / out.skinWidth, (i16(s + 2) + 0.5f) / out.skinHeight});
            }
            tri[k] = it->second;
        }
        // The files wind clockwise seen from outside; turned into the engine's left-handed frame
        // (a mirror) that is the engine's own outward order.
        out.indices.insert(out.indices.end(), {tri[0], tri[1], tri[2]});
    }

    out.frames.resize(static_cast<size_t>(numFrames));
    // Holds one frame's positions by file vertex and is overwritten for each frame. The drawn
    // vertices copy from it afterwards through source, which is why the triangles had to be read
    // first.
    std::vector<Vec3> filePos(static_cast<size_t>(numXyz));
    for (int f = 0; f < numFrames; ++f) {
        const uint8_t* p = h + ofsFrames + static_cast<size_t>(frameSize) * f;
        const Vec3 scale{f32(p), f32(p + 4), f32(p + 8)}, move{f32(p + 12), f32(p + 16), f32(p + 20)};
        KeyframeModel::Frame& fr = out.frames[static_cast<size_t>(f)];
        fr.name = name(p + 24, 16);
        for (int v = 0; v < numXyz; ++v) {
            const uint8_t* q = p + 40 + 4 * v;
            // Each coordinate is stored as one byte and expanded by the frame's own scale and
            // offset, in file axes, before the turn: byte 10 with scale 0.5 and offset -3 gives 2.
            filePos[static_cast<size_t>(v)] = toEngine(Vec3(q[0], q[1], q[2]) * scale + move);
        }
        // Smooth normals from the frame's own faces, shared across UV seams.
        std::vector<Vec3> fileNormal(static_cast<size_t>(numXyz), Vec3(0));
        for (size_t i = 0; i + 2 < out.indices.size(); i += 3) {
            const uint32_t a = out.source[out.indices[i]], bb = out.source[out.indices[i + 1]],
                           c = out.source[out.indices[i + 2]];
            // The cross product is left at its full length, twice the triangle's area, so larger
            // faces pull the shared normal harder. It is taken from turned positions, so the
            // normals are already in the engine's frame.
            const Vec3 n = cross(filePos[bb] - filePos[a], filePos[c] - filePos[a]);
            fileNormal[a] += n;
            fileNormal[bb] += n;
            fileNormal[c] += n;
        }
        fr.positions.resize(out.source.size());
        fr.normals.resize(out.source.size());
        for (size_t d = 0; d < out.source.size(); ++d) {
            fr.positions[d] = filePos[out.source[d]];
            fr.normals[d] = normalizeSafe(fileNormal[out.source[d]]);
        }
    }
    return true;
}

bool readClipTable(const std::string& text, int frameCount, std::vector<KeyframeModel::Clip>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // Cuts the comment before the words are split, so a note may follow the numbers on the
        // same line.
        if (auto c = line.find("//"); c != std::string::npos) line.resize(c);
        std::istringstream words(line);
        KeyframeModel::Clip clip;
        if (!(words >> clip.name)) continue;  // blank or comment
        if (!(words >> clip.first >> clip.last >> clip.fps)) {
            error = "line " + std::to_string(lineNo) + ": expected 'name first last fps'";
            return false;
        }
        // last is inclusive, so a model of 198 frames accepts up to 197, and first == last is a
        // clip of one frame.
        if (clip.first < 0 || clip.last < clip.first || clip.last >= frameCount || clip.fps <= 0) {
            error = "line " + std::to_string(lineNo) + ": clip '" + clip.name + "' runs outside the model's " +
                    std::to_string(frameCount) + " frames";
            return false;
        }
        out.push_back(clip);
    }
    return true;
}

bool readTags(const std::vector<uint8_t>& b, int frameCount, std::vector<KeyframeModel::Tag>& out, std::string& error) {
    out.clear();
    if (b.size() < 32 || std::memcmp(b.data(), "JDP2", 4) != 0) {
        error = "not a tag file";
        return false;
    }
    const uint8_t* h = b.data();
    const int32_t numTags = i32(h + 8), numFrames = i32(h + 12), ofsNames = i32(h + 16), ofsTags = i32(h + 20);
    // Tags are looked up by the same frame numbers as the mesh, so the counts must agree exactly.
    if (numFrames != frameCount) {
        error = "the tag file has " + std::to_string(numFrames) + " frames, the model " + std::to_string(frameCount);
        return false;
    }
    if (numTags < 0 || !fits(b.size(), ofsNames, numTags, 64) ||
        !fits(b.size(), ofsTags, numTags, static_cast<size_t>(numFrames) * 48)) {
        error = "tags run past the end of the file";
        return false;
    }
    for (int t = 0; t < numTags; ++t) {
        KeyframeModel::Tag tag;
        tag.name = name(h + ofsNames + 64 * t, 64);
        tag.frames.reserve(static_cast<size_t>(numFrames));
        for (int f = 0; f < numFrames; ++f) {
            // Placements are grouped by tag, then by frame, 48 bytes each (four columns of three
            // floats). With 198 frames, tag 1 at frame 3 starts (198 + 3) * 48 = 9648 bytes into
            // the table.
            const uint8_t* p = h + ofsTags + (static_cast<size_t>(t) * numFrames + f) * 48;
            Mat4 m(1);
            for (int c = 0; c < 4; ++c)
                m[c] = Vec4(toEngine({f32(p + 12 * c), f32(p + 12 * c + 4), f32(p + 12 * c + 8)}), c == 3 ? 1 : 0);
            // The axes turn with the frame too: the point's forward (file +X) is the engine's +Z.
            Mat4 axes(1);
            // File +Y points left, so its negative becomes the engine's right. An identity
            // placement in the file comes out as the identity here too.
            axes[0] = -m[1];
            axes[1] = m[2];
            axes[2] = m[0];
            axes[3] = m[3];
            tag.frames.push_back(axes);
        }
        out.push_back(std::move(tag));
    }
    return true;
}

bool loadKeyframeModel(const std::string& path, KeyframeModel& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    if (!readMd2(bytes, out, error)) {
        error = "'" + path + "': " + error;
        return false;
    }
    const int frames = static_cast<int>(out.frames.size());
    std::filesystem::path p(path);
    // replace_extension changes p itself, so the messages below name the companion file rather
    // than the model. A companion that cannot be opened is skipped, but one that opens and is
    // malformed fails the whole load.
    if (std::vector<uint8_t> text; readBytes(p.replace_extension(".anm").string(), text)) {
        if (!readClipTable(std::string(text.begin(), text.end()), frames, out.clips, error)) {
            error = "'" + p.string() + "': " + error;
            return false;
        }
    }
    if (std::vector<uint8_t> tags; readBytes(p.replace_extension(".tag").string(), tags)) {
        if (!readTags(tags, frames, out.tags, error)) {
            error = "'" + p.string() + "': " + error;
            return false;
        }
    }
    return true;
}

}  // namespace sl
