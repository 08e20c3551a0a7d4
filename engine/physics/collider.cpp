// Colliders: registration with the world and the Bullet shape of each kind.
#include "engine/physics/collider.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>

namespace sl {

namespace {
// Turns collider fields into Bullet shapes and tells the physics world when they change. Enabling
// a collider registers it and disabling removes it; setters store their fields first and then go
// through shapeChanged, which passes the change to the world and to the owning body. A field
// written without its setter notifies nobody. The buildShape overrides take the scale as an
// argument, and the mesh and terrain ones return null when their data cannot make a shape. Mesh
// and terrain shapes point into arrays held by the collider, so those arrays must outlive the
// shape.
float maxAbs(Vec3 s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

// ------------------------------------------------------------------ Collider

Collider::Collider() : proxy_(std::make_unique<CollisionProxy>()) {}
Collider::~Collider() = default;

void Collider::describe(Describe<Collider>& d) {
    d.SL_FIELD(isTrigger).SL_FIELD(center).SL_FIELD(friction).SL_FIELD(bounciness);
}

// May return null, after a warning that is logged once, so callers have to test the result.
PhysicsWorld* Collider::world() const {
    PhysicsWorld* w = PhysicsWorld::of(engine());
    if (!w)
        log::once("physics.missing", log::Level::Warn,
                  "physics: colliders and bodies are in the scene but no physics world is installed");
    return w;
}

void Collider::onEnable() {
    if (PhysicsWorld* w = world()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = world()) w->removeCollider(*this);
}

Body* Collider::attachedBody() const {
    // The owner counts only for these two kinds, and a trigger that rides on no body still gives
    // null here.
    if (proxy_->kind == CollisionProxy::Member || proxy_->kind == CollisionProxy::Trigger) return proxy_->owner;
    return nullptr;
}

Bounds Collider::bounds() const {
    const CollisionProxy& p = *proxy_;
    btVector3 mn, mx;
    // A standalone object is measured at the pose Bullet holds for it, which is where the world
    // last placed it.
    if (p.object && p.inWorld) {
        p.object->getCollisionShape()->getAabb(p.object->getWorldTransform(), mn, mx);
    } else if (p.kind == CollisionProxy::Member && p.shape) {
        Object& o = object();
        // A body's member has no collision object of its own, so its box comes from its shape at
        // the scene object's current pose.
        p.shape->getAabb(btPose(o.transformPoint(shapeOffset()), o.rotation()), mn, mx);
    } else {
        // With no shape to measure, the result is a box of zero size at the collider's centre.
        Vec3 c = object().transformPoint(center);
        return {c, c};
    }
    return {toVec(mn), toVec(mx)};
}

void Collider::shapeChanged() {
    // Without a collider in the proxy there is nothing to update; the new values simply stay in
    // the fields.
    if (!proxy_->collider) return;
    if (PhysicsWorld* w = world()) {
        w->colliderChanged(*this);
        // The body is told as well, since its compound includes this shape. The owner is read
        // after colliderChanged, so it is whatever that call left.
        if (proxy_->owner) w->bodyChanged(*proxy_->owner);
    }
}

void Collider::setTrigger(bool on) {
    if (isTrigger == on) return;
    isTrigger = on;
    shapeChanged();
}

void Collider::setCenter(Vec3 c) {
    center = c;
    shapeChanged();
}

// ------------------------------------------------------------------ primitives

void BoxCollider::describe(Describe<BoxCollider>& d) {
    d.base<Collider>();
    d.SL_FIELD(size);
}

void BoxCollider::setSize(Vec3 s) {
    size = s;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(Vec3 scale) const {
    // The floor of 1e-3 keeps a flat box solid: size (1, 2, 0) gives half extents (0.5, 1, 0.001).
    // Negative scales count by their size.
    Vec3 half = maxEach(absEach(size * scale) * 0.5f, Vec3(1e-3f));
    auto s = std::make_unique<btBoxShape>(bt(half));
    // Bullet's default margin rounds small boxes off; keep it below a tenth of the thinnest side.
    s->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
    return s;
}

void SphereCollider::describe(Describe<SphereCollider>& d) {
    d.base<Collider>();
    d.SL_FIELD(radius);
}

void SphereCollider::setRadius(float r) {
    radius = r;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(Vec3 scale) const {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 1) becomes 1.5
    // in all directions.
    return std::make_unique<btSphereShape>(std::max(radius * maxAbs(scale), 1e-3f));
}

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
    d.base<Collider>();
    d.SL_FIELD(radius).SL_FIELD(height);
}

void CapsuleCollider::setRadius(float r) { setSize(r, height); }
void CapsuleCollider::setHeight(float h) { setSize(radius, h); }
void CapsuleCollider::setSize(float r, float h) {
    // Setting the same size again skips the rebuild; setRadius and setHeight pass through here
    // too.
    if (r == radius && h == height) return;
    radius = r;
    height = h;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(Vec3 scale) const {
    float r = std::max(radius * std::max(std::abs(scale.x), std::abs(scale.z)), 1e-3f);
    // The height covers both caps, while Bullet wants only the segment between their centres.
    // Radius 0.5 and height 2 give a segment of 1; height 0.6 is raised to 1, leaving a segment of
    // 0, which is a sphere.
    float h = std::max(height * std::abs(scale.y), 2 * r);
    return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}

// ------------------------------------------------------------------ mesh

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::describe(Describe<MeshCollider>& d) {
    d.base<Collider>();
    d.SL_FIELD(vertices).SL_FIELD(indices).SL_FIELD(convex);
}

void MeshCollider::setMesh(std::vector<Vec3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    indices = std::move(tris);
    shapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(Vec3 scale) const {
    if (vertices.empty()) {
        log::once("physics.mesh-empty." + object().path(), log::Level::Warn,
                  "physics: " + object().path() + ": MeshCollider has no vertices; it collides with nothing");
        return nullptr;
    }
    // A convex collider wraps the vertices alone; its indices are not used.
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 v : vertices) hull->addPoint(bt(v), false);
        // The points were added with the bounds update turned off, so the box must be computed
        // once here.
        hull->recalcLocalAabb();
        hull->setLocalScaling(bt(scale));
        hull->setMargin(0.01f);
        return hull;
    }
    // Drop triangles that point past the vertex list rather than read out of bounds.
    validIndices_.clear();
    const int n = static_cast<int>(vertices.size());
    bool dropped = false;
    // A trailing group of fewer than three indices is never read: 7 indices give two triangles,
    // and the check below warns about the one left over.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            dropped = true;
            continue;
        }
        validIndices_.insert(validIndices_.end(), {a, b, c});
    }
    if (dropped || indices.size() % 3)
        log::once(
            "physics.mesh-bad." + object().path(), log::Level::Warn,
            "physics: " + object().path() + ": MeshCollider has triangles with bad vertex indices; they are skipped");
    if (validIndices_.empty()) return nullptr;
    // Bullet reads the vertices and indices in place through this array, so neither vector may
    // reallocate while the shape is in use.
    mesh_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(validIndices_.size() / 3), validIndices_.data(), static_cast<int>(3 * sizeof(int)), n,
        const_cast<float*>(&vertices[0].x), static_cast<int>(sizeof(Vec3)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
    if (scale != Vec3(1)) shape->setLocalScaling(bt(scale));
    return shape;
}

// ------------------------------------------------------------------ terrain

void TerrainCollider::describe(Describe<TerrainCollider>& d) {
    d.base<Collider>();
    d.SL_FIELD(heights).SL_FIELD(resolution).SL_FIELD(size);
}

void TerrainCollider::setHeights(std::vector<float> h, int res) {
    heights = std::move(h);
    resolution = res;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> TerrainCollider::buildShape(Vec3 scale) const {
    const int res = resolution;
    if (res < 2 || heights.size() < static_cast<size_t>(res) * static_cast<size_t>(res)) {
        log::once("physics.terrain-bad." + object().path(), log::Level::Warn,
                  "physics: " + object().path() +
                      ": TerrainCollider needs resolution >= 2 and resolution^2 heights (has " +
                      std::to_string(heights.size()) + " for resolution " + std::to_string(res) + ")");
        return nullptr;
    }
    scaled_.resize(static_cast<size_t>(res) * static_cast<size_t>(res));
    minH_ = INFINITY;
    maxH_ = -INFINITY;
    for (size_t i = 0; i < scaled_.size(); ++i) {
        // The vertical size is baked into the samples, so the local scaling below carries only the
        // object's own scale in y.
        scaled_[i] = heights[i] * size.y;
        minH_ = std::min(minH_, scaled_[i]);
        maxH_ = std::max(maxH_, scaled_[i]);
    }
    // Level ground would have a height range of zero. Heights all at 0 get the range 0 to 0.001,
    // which also moves shapeOffset up by 0.0005.
    if (maxH_ - minH_ < 1e-3f) maxH_ = minH_ + 1e-3f;
    auto shape =
        std::make_unique<btHeightfieldTerrainShape>(res, res, scaled_.data(), 1.0f, minH_, maxH_, 1, PHY_FLOAT, false);
    // Samples start one unit apart, so each axis is scaled by its cell size: size.x 10 with
    // resolution 3 has two cells of 5.
    shape->setLocalScaling(btVector3(size.x * scale.x / static_cast<float>(res - 1), scale.y,
                                     size.z * scale.z / static_cast<float>(res - 1)));
    return shape;
}

// Bullet centres a height field on its bounds; our grid starts at the object's origin.
Vec3 TerrainCollider::shapeOffset() const {
    // Uses the height range found by buildShape, so the shape must be built first. Size (10, 1,
    // 20) with heights 0 to 4 shifts the centre by (5, 2, 10).
    return center + Vec3(size.x * 0.5f, (minH_ + maxH_) * 0.5f, size.z * 0.5f);
}

// Blends the four samples around the point and returns a world height. It reads heights directly,
// so it needs no built shape. Bad data or a point off the grid gives 0, the same as real ground at
// that height.
float TerrainCollider::heightAt(Vec3 worldPoint) const {
    const int res = resolution;
    if (res < 2 || heights.size() < static_cast<size_t>(res) * static_cast<size_t>(res)) return 0;
    Vec3 local = object().inverseTransformPoint(worldPoint) - center;
    float fx = local.x / size.x * static_cast<float>(res - 1);
    float fz = local.z / size.z * static_cast<float>(res - 1);
    if (fx < 0 || fz < 0 || fx > static_cast<float>(res - 1) || fz > static_cast<float>(res - 1)) return 0;
    // Stopping at res - 2 keeps the next sample inside the grid. With resolution 3 and size.x 10,
    // local x 7.5 gives cell 1 and tx 0.5; the far edge, x 10, gives cell 1 and tx 1.
    int x0 = std::min(static_cast<int>(fx), res - 2), z0 = std::min(static_cast<int>(fz), res - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    // Rows run along x, the same layout the Bullet height field reads.
    auto h = [&](int x, int z) { return heights[static_cast<size_t>(z * res + x)] * size.y; };
    float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
    float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
    return object().transformPoint(center + Vec3(local.x, a + (b - a) * tz, local.z)).y;
}

}  // namespace sl
