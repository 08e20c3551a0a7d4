// Keyframe models: the packaged MD2 files (a mesh whose every vertex is stored again in every
// frame), with the clip table of a `.anm` file and the attachment points of a `.tag` file
// beside them. Read into plain data here; the renderer uploads every frame once and blends two
// of them on the GPU (ModelRenderer).
//
// The files are Z-up with +X forward; the loader turns them into the engine's frame (Y up, +Z
// forward, +X right) and keeps the file's units (the renderer's object scale sizes them).
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sl {

struct KeyframeModel {
    struct Frame {
        std::string name;
        std::vector<Vec3> positions;  // one per model vertex (see `source`)
        std::vector<Vec3> normals;
    };
    // A named run of frames: "walk0" 174..204 at 30 fps.
    struct Clip {
        std::string name;
        int first = 0, last = 0;
        float fps = 10;
        int frames() const { return last - first + 1; }
    };
    // An attachment point (a head, a weapon in a hand): its placement in every frame, columns
    // are the point's x, y, z axes and its origin.
    struct Tag {
        std::string name;
        std::vector<Mat4> frames;
    };

    int skinWidth = 0, skinHeight = 0;
    std::vector<std::string> skins;
    // The drawn vertices: each is a file vertex with one texture coordinate (a file vertex on a
    // UV seam becomes two). Triangles index them, (b - a) x (c - a) outward.
    std::vector<uint32_t> source;  // drawn vertex -> file vertex
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    std::vector<Frame> frames;
    std::vector<Clip> clips;
    std::vector<Tag> tags;

    size_t vertexCount() const { return uvs.size(); }
    const Clip* clip(const std::string& name) const;
    const Tag* tag(const std::string& name) const;
};

// Reads an MD2 file's bytes; false with a reason ("not an MD2 file", "triangles run past the end
// of the file", ...) for anything malformed.
bool readMd2(const std::vector<uint8_t>& bytes, KeyframeModel& out, std::string& error);
// Reads a clip table: lines "name first last fps", `//` comments; clips outside the model's
// frames are refused.
bool readClipTable(const std::string& text, int frameCount, std::vector<KeyframeModel::Clip>& out, std::string& error);
// Reads a tag file's bytes for a model of `frameCount` frames.
bool readTags(const std::vector<uint8_t>& bytes, int frameCount, std::vector<KeyframeModel::Tag>& out,
              std::string& error);
// Reads `path` (.md2) and the .anm and .tag files beside it when they exist.
bool loadKeyframeModel(const std::string& path, KeyframeModel& out, std::string& error);

}  // namespace sl
