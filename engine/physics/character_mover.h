// A walking capsule moved by code rather than by forces: collide-and-slide against the world,
// climbing steps up to `stepOffset`, refusing slopes steeper than `slopeLimit`, following the
// ground down, and telling its object's components about everything it bumps into.
#pragma once

#include "engine/physics/collider.h"

#include <vector>

namespace sl {

class CharacterMover final : public Collider {
    SL_COMPONENT(CharacterMover)
public:
    float radius = 0.5f;
    float height = 2.0f;       // full height including both caps
    float slopeLimit = 45.0f;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.02f;  // gap kept between the capsule and what it touches
    float minMoveDistance = 0.0f;

    static void describe(Describe<CharacterMover>& d);

    // Moves by `motion` (world units) with collisions; returns mover_flags of what was touched.
    uint32_t move(Vec3 motion);
    // Moves at `velocity` (units per second, vertical part ignored) for the running step,
    // falling under the world's gravity while in the air; true when grounded afterwards.
    bool simpleMove(Vec3 velocity);

    bool isGrounded() const { return grounded_; }
    uint32_t collisionFlags() const { return flags_; }
    // Actual velocity of the last move.
    Vec3 velocity() const { return velocity_; }
    // Normal of the ground under the mover after the last move (up when airborne).
    Vec3 groundNormal() const { return groundNormal_; }

    void setSize(float r, float h);

    std::unique_ptr<btCollisionShape> buildShape(Vec3 scale) const override;

private:
    friend class PhysicsWorld;
    struct Sweep;
    bool sweep(Vec3 from, Vec3 dir, float dist, Sweep& out) const;
    float sweepClear(Vec3& pos, Vec3 dir, float dist, uint32_t flag, Vec3 moveDir, float moveLen);
    Vec3 attempt(Vec3 start, Vec3 motion, bool wasGrounded, bool allowLift, bool& didLift);
    void slide(Vec3& pos, Vec3 motion, bool horizontal, Vec3 moveDir, float moveLen);
    void record(const Sweep& s, Vec3 moveDir, float moveLen);
    bool walkable(const Sweep& s, Vec3 capsuleCentre, float edgeTop) const;
    void deliverHits();

    bool grounded_ = false;
    uint32_t flags_ = 0;
    Vec3 velocity_{0};
    Vec3 groundNormal_{0, 1, 0};
    float fallSpeed_ = 0;
    std::vector<MoverHit> hits_;
    std::vector<Handle> hitHandles_;
    PhysicsWorld* world_ = nullptr;  // the world of the move in progress
    // The built capsule's radius and half segment: every move reads them, and the shape itself
    // is one more cache line per soldier.
    mutable float shapeRadius_ = 0, shapeHalfHeight_ = 0;
    bool heard_ = true;  // a component on the object hears onMoverHit
};

}  // namespace sl
