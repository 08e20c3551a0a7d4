// Surface materials by name ("sand", "concrete", "crate"): a packaged photographic texture with
// its tint, specular strength and mapping, listed in assets/config/materials.json. A mesh
// renderer that names a material takes its look from it while the texture is there; when the
// packaged art was not extracted (unit tests, a build without the art packages) the material
// is unavailable and the mesh keeps its own plain colour.
//
//   "sand": {"texture": "textures/sand.jpg", "tint": [1, 0.97, 0.9, 1], "specular": 0.05,
//            "shininess": 8, "scale": 4}
//
// `texture` is relative to the art folder (artDir()); `scale` is the size in metres of one
// repeat of the texture, mapped by world position so boxes of any size show the surface at its
// true scale; 0 keeps the mesh's own texture coordinates.
#pragma once

#include "engine/content/art_dir.h"
#include "engine/core/math.h"
#include "engine/render/texture_source.h"

#include <string>

namespace sl {

struct Material {
    std::string name;
    TextureSource texture;  // a file under the art folder; None when it is not there
    Color tint = Color::white();
    float specular = 0.1f;  // strength of the sun's highlight, 0..1
    float shininess = 16;   // Blinn-Phong exponent
    float scale = 2;        // metres per repeat, by world position; 0: the mesh's UVs
    bool available() const { return static_cast<bool>(texture); }
};

// The material of that name from assets/config/materials.json (read once), or null for an
// unknown name (logged once per name).
const Material* findMaterial(const std::string& name);
// Reads the list again (after setArtDir, in tests).
void reloadMaterials();

}  // namespace sl
