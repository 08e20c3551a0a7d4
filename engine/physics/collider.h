// Collision shapes on scene objects: the Collider base and the box, sphere, capsule, triangle
// mesh and height-field kinds. A collider on an object with a Body (or below one) is part of
// that body; otherwise it is fixed in the world and follows its object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

#include <memory>
#include <vector>

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;

namespace sl {

class PhysicsWorld;
class Body;
struct CollisionProxy;

class Collider : public Component {
    SL_COMPONENT(Collider)
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0};       // shape centre in the object's local frame
    float friction = 0.6f;
    float bounciness = 0.0f;

    static void describe(Describe<Collider>& d);

    void onEnable() override;
    void onDisable() override;

    // The body this collider is part of (its own object's or an ancestor's), or null.
    Body* attachedBody() const;
    // World-space box around the shape as it was last synchronised.
    Bounds bounds() const;
    // Switches trigger mode at run time.
    void setTrigger(bool on);
    void setCenter(Vec3 c);
    // Rebuilds the shape after fields were changed directly.
    void shapeChanged();

    // Kind-specific shape, in the collider's local frame centred on `center`, at `scale`.
    virtual std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const = 0;
    // Offset of the shape's own origin from the object, in the object's frame.
    virtual Vec3 shapeOffset() const { return center; }
    // Concave shapes (static meshes, terrain) cannot be part of a moving body.
    virtual bool concave() const { return false; }

protected:
    PhysicsWorld* world() const;

private:
    friend class PhysicsWorld;
    friend class Body;
    friend class CharacterMover;
    std::unique_ptr<CollisionProxy> proxy_;
};

class BoxCollider final : public Collider {
    SL_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};
    static void describe(Describe<BoxCollider>& d);
    void setSize(Vec3 s);
    std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const override;
};

class SphereCollider final : public Collider {
    SL_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    static void describe(Describe<SphereCollider>& d);
    void setRadius(float r);
    std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const override;
};

// Upright (local Y) capsule; `height` is the full height including both caps.
class CapsuleCollider final : public Collider {
    SL_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    static void describe(Describe<CapsuleCollider>& d);
    void setRadius(float r);
    void setHeight(float h);
    // Both at once, so a stance change rebuilds the shape a single time.
    void setSize(float r, float h);
    std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const override;
};

// Triangle mesh in the object's local frame. Static geometry by default; with `convex` the hull
// of the vertices is used instead, which may move as part of a body.
class MeshCollider final : public Collider {
    SL_COMPONENT(MeshCollider)
public:
    MeshCollider();
    ~MeshCollider() override;
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
    bool convex = false;
    static void describe(Describe<MeshCollider>& d);
    void setMesh(std::vector<Vec3> verts, std::vector<int> tris);
    std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const override;
    bool concave() const override { return !convex; }

private:
    mutable std::unique_ptr<btTriangleIndexVertexArray> mesh_;
    mutable std::vector<int> validIndices_;
};

// Height-field terrain. The object's origin is the grid's corner; the grid spans size.x by size.z
// with `resolution` samples per side, heights[z * resolution + x] in 0..1 scaled by size.y.
class TerrainCollider final : public Collider {
    SL_COMPONENT(TerrainCollider)
public:
    std::vector<float> heights;
    int resolution = 0;
    Vec3 size{100, 10, 100};
    static void describe(Describe<TerrainCollider>& d);
    void setHeights(std::vector<float> h, int res);
    // Height of the terrain surface under a world point (y ignored), or 0 outside the grid.
    float heightAt(Vec3 worldPoint) const;
    std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const override;
    Vec3 shapeOffset() const override;
    bool concave() const override { return true; }

private:
    mutable std::vector<float> scaled_;
    mutable float minH_ = 0, maxH_ = 0;
};

}  // namespace sl
