// Draws a mesh at its object with a simple material: a colour, an optional texture, lit or
// unlit, opaque or transparent. Hidden while `shown` is false, the component is disabled or the
// object is inactive.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/texture_source.h"

#include <string>

namespace sl {

class MeshRenderer : public Component {
    SL_COMPONENT(MeshRenderer)
public:
    Mesh mesh;
    Color color = Color::white();  // multiplies the texture; alpha below 1 blends
    TextureSource texture;
    Vec2 tiling{1, 1};  // texture repeats across the mesh
    // A named surface (material.h): its packaged texture, tint and highlight replace `texture`
    // and the colour's RGB while that texture is there; otherwise the mesh keeps its colour.
    std::string material;
    bool lit = true;
    bool transparent = false;  // blended and drawn after the opaque meshes, far to near
    bool billboard = false;    // turns to face the camera (flashes)
    bool shown = true;
    bool coveredByModel = false;  // set by a PropModel that loaded; never saved or hashed

    static void describe(Describe<MeshRenderer>& d);
    void onEnable() override;
    void onDisable() override;

    bool visible() const { return shown && isActiveAndEnabled() && mesh.kind != MeshKind::None; }
    // Visible and not stood in for by a packaged model (PropModel): what the renderer draws.
    // Kept apart from `visible()`, which the game reads, so the world acts the same with or
    // without the art.
    bool drawn() const { return visible() && !coveredByModel; }
    bool blended() const { return transparent || color.a < 0.999f; }
    // World-space bounds (billboards: the sphere around their largest size).
    Aabb worldBounds() const;
    void Show() { shown = true; }
    void Hide() { shown = false; }

    // Kept by the renderer: the GPU mesh and texture made for the mesh and texture last seen,
    // so a change of either in code is picked up without a lookup every frame.
    uint32_t gpuMesh = 0, gpuTexture = 0;
    Mesh gpuMeshFor;
    TextureSource gpuTextureFor;
    std::string gpuMaterialFor;
    const struct Material* gpuMaterial = nullptr;  // available materials only
    bool gpuReady = false;
    uint32_t drawSlot = ~0u;  // its place in the renderer's mesh list while enabled
};

}  // namespace sl
