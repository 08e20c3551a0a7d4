// CharacterMover: collide-and-slide with step climbing, slope limit and ground following.
//
// A move runs in three passes on the capsule centre: lift by the step offset (when walking on
// the ground), slide horizontally, then come down by the lift plus any downward motion plus,
// when grounded, the step offset again so the mover hugs the ground going downhill.
#include "engine/physics/character_mover.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics_world.h"

#include <algorithm>

namespace sl {

struct CharacterMover::Sweep {
    Collider* collider = nullptr;
    Vec3 point{0}, normal{0, 1, 0};
    float distance = 0;
};

namespace {
constexpr int kSlideIterations = 4;
constexpr float kTiny = 1e-6f;
}  // namespace

void CharacterMover::describe(Describe<CharacterMover>& d) {
    d.base<Collider>();
    d.SL_FIELD(radius)
        .SL_FIELD(height)
        .SL_FIELD(slopeLimit)
        .SL_FIELD(stepOffset)
        .SL_FIELD(skinWidth)
        .SL_FIELD(minMoveDistance);
}

std::unique_ptr<btCollisionShape> CharacterMover::buildShape(Vec3 scale) const {
    float r = std::max(radius * std::max(std::abs(scale.x), std::abs(scale.z)), 1e-3f);
    float h = std::max(height * std::abs(scale.y), 2 * r);
    auto shape = std::make_unique<btCapsuleShape>(r, h - 2 * r);
    shapeRadius_ = shape->getRadius();
    shapeHalfHeight_ = shape->getHalfHeight();
    return shape;
}

void CharacterMover::setSize(float r, float h) {
    radius = r;
    height = h;
    shapeChanged();
}

bool CharacterMover::sweep(Vec3 from, Vec3 dir, float dist, Sweep& out) const {
    PhysicsWorld::SweepResult r;
    if (!world_ || !world_->sweepMover(*this, from, dir, dist, r)) return false;
    out.collider = r.collider;
    out.point = r.point;
    out.normal = r.normal;
    out.distance = r.distance;
    return true;
}

void CharacterMover::record(const Sweep& s, Vec3 moveDir, float moveLen) {
    if (!heard_) return;
    MoverHit h;
    h.mover = this;
    h.collider = s.collider;
    h.object = s.collider ? &s.collider->object() : nullptr;
    h.body = s.collider ? s.collider->attachedBody() : nullptr;
    h.point = s.point;
    h.normal = s.normal;
    h.moveDirection = moveDir;
    h.moveLength = moveLen;
    hits_.push_back(h);
    hitHandles_.push_back(s.collider ? s.collider->handle() : Handle{});
}

// A capsule resting on an edge touches it at a slant even when the ground beyond is flat; look
// straight down just past the contact, on the far side from the capsule's axis, to see the
// surface it really stands on.
bool CharacterMover::walkable(const Sweep& s, Vec3 centre, float edgeTop) const {
    const Vec3 up = axis::up;
    if (angleBetween(s.normal, up) <= slopeLimit + 0.01f) return true;
    // An edge higher than a step would let the mover climb anything a step at a time.
    if (s.normal.y <= 0 || s.point.y > edgeTop) return false;
    Vec3 toAxis = Vec3(centre.x - s.point.x, 0, centre.z - s.point.z);
    Vec3 probe = s.point - normalizeSafe(toAxis) * 0.02f + up * 0.05f;
    PhysicsWorld::SweepResult r;
    if (!world_ || !world_->rayMover(*this, probe, -up, 0.1f, r)) return false;
    return angleBetween(r.normal, up) <= slopeLimit + 0.01f;
}

// Moves `pos` up to `dist` along `dir`, stopping a skin short of anything in the way.
float CharacterMover::sweepClear(Vec3& pos, Vec3 dir, float dist, uint32_t flag, Vec3 moveDir, float moveLen) {
    Sweep s;
    if (!sweep(pos, dir, dist + skinWidth, s)) {
        pos += dir * dist;
        return dist;
    }
    float d = std::clamp(s.distance - skinWidth, 0.0f, dist);
    pos += dir * d;
    if (flag) {
        flags_ |= flag;
        record(s, moveDir, moveLen);
    }
    return d;
}

void CharacterMover::slide(Vec3& pos, Vec3 motion, bool horizontal, Vec3 moveDir, float moveLen) {
    Vec3 remaining = motion;
    const float wallCos = std::cos(slopeLimit * kDeg2Rad);
    for (int i = 0; i < kSlideIterations; ++i) {
        float l = length(remaining);
        if (l < kTiny) break;
        Vec3 dir = remaining / l;
        Sweep s;
        if (!sweep(pos, dir, l + skinWidth, s)) {
            pos += remaining;
            break;
        }
        float d = std::clamp(s.distance - skinWidth, 0.0f, l);
        pos += dir * d;
        record(s, moveDir, moveLen);
        Vec3 n = s.normal;
        // Too steep to walk up (or a ceiling): treat as an upright wall so we slide along it
        // instead of being lifted.
        bool wall = n.y < wallCos;
        if (horizontal && wall) {
            n.y = 0;
            n = normalizeSafe(n);
        }
        flags_ |= wall ? mover_flags::Sides : mover_flags::Below;
        if (n == Vec3(0)) break;
        remaining = dir * (l - d);
        remaining -= n * dot(remaining, n);
        if (dot(remaining, motion) <= 0) break;  // pushed back the way we came: stop
    }
}

uint32_t CharacterMover::move(Vec3 motion) {
    flags_ = 0;
    PhysicsWorld* w = PhysicsWorld::of(engine());
    Object& o = object();
    if (!w || !isActiveAndEnabled()) {
        log::once("physics.mover-idle." + o.path(), log::Level::Warn,
                  "physics: " + o.path() +
                      ": CharacterMover moved while disabled or without a physics world; moving without collisions");
        o.setPosition(o.position() + motion);
        return flags_;
    }
    w->ensureBuilt();
    world_ = w;  // for the sweeps of this move, instead of a service lookup each
    const float len = length(motion);
    if (len < minMoveDistance || !proxy_->shape) return flags_;
    const Vec3 start = o.transformPoint(center);
    const bool wasGrounded = grounded_;
    // What it bumps into is kept only when something on its object listens: a patrol's soldiers
    // hit the ground every step, and the list of those hits is a few more cache lines each.
    heard_ = false;
    for (const auto& c : o.components())
        if (c->classInfo().hearsMoverHits) heard_ = true;
    {
        // What the move's sweeps reach as it walks: the capsule grown by the level motion and a
        // skin across, and by two steps (up, and the snap down), the fall and the skins up and
        // down; the edge probe fits in the margin. A sweep that leaves the box (sliding off
        // steep ground) asks the broadphase itself. Kept tight across: in a crowd at a
        // waypoint every neighbour inside it is tested by every sweep.
        const Vec3 extent = absEach(o.rotation() * axis::up) * shapeHalfHeight_ + Vec3(shapeRadius_);
        const float across = length(Vec2(motion.x, motion.z)) + skinWidth + 0.1f;
        const float upDown = std::abs(motion.y) + 2 * stepOffset + 2 * skinWidth + 0.2f;
        const Vec3 reach = extent + Vec3(across, upDown, across);
        w->beginMoverSweeps(*this, start - reach, start + reach);
    }
    bool lifted = false;
    Vec3 pos = attempt(start, motion, wasGrounded, true, lifted);
    if (lifted && !grounded_) {
        // The step up led nowhere to stand (a ledge too high, or an edge to slide off): walk
        // the move again on the level instead.
        flags_ = 0;
        hits_.clear();
        hitHandles_.clear();
        pos = attempt(start, motion, wasGrounded, false, lifted);
    }
    w->endMoverSweeps();
    Vec3 delta = pos - start;
    w->placeMover(*this, o.position() + delta);
    float dt = engine().time().deltaTime();
    velocity_ = dt > 0 ? delta / dt : Vec3(0);
    deliverHits();
    return flags_;
}

Vec3 CharacterMover::attempt(Vec3 start, Vec3 motion, bool wasGrounded, bool allowLift, bool& didLift) {
    const float len = length(motion);
    const Vec3 moveDir = len > kTiny ? motion / len : Vec3(0);
    const Vec3 up = axis::up;
    Vec3 pos = start;
    const float vert = motion.y;
    const Vec3 horiz(motion.x, 0, motion.z);

    float lifted = 0;
    if (allowLift && wasGrounded && stepOffset > 0 && length(horiz) > kTiny && vert <= kTiny)
        lifted = sweepClear(pos, up, stepOffset, 0, moveDir, len);
    didLift = lifted > 0;
    if (vert > 0) sweepClear(pos, up, vert, mover_flags::Above, moveDir, len);
    slide(pos, horiz, true, moveDir, len);

    // Coming down: the lift, the requested fall, and a snap to the ground while walking.
    const float required = lifted + std::max(0.0f, -vert);
    const float snap = (wasGrounded && vert <= kTiny) ? std::max(stepOffset, skinWidth) : 0.0f;
    grounded_ = false;
    groundNormal_ = up;
    Sweep s;
    if (sweep(pos, -up, required + snap + skinWidth, s)) {
        float d = std::max(0.0f, s.distance - skinWidth);
        float edgeTop = start.y - height * 0.5f * std::abs(object().lossyScale().y) + stepOffset + skinWidth;
        if (walkable(s, pos, edgeTop)) {
            pos -= up * std::min(d, required + snap);
            grounded_ = true;
            groundNormal_ = s.normal;
            flags_ |= mover_flags::Below;
            record(s, moveDir, len);
        } else {
            // Steep ground: come down onto it, then let the rest of the fall slide off it.
            float dd = std::min(d, required);
            pos -= up * dd;
            if (dd < required) {
                record(s, moveDir, len);
                Vec3 rest = -up * (required - dd);
                rest -= s.normal * dot(rest, s.normal);
                slide(pos, rest, false, moveDir, len);
            }
            flags_ |= mover_flags::Sides;
        }
    } else {
        pos -= up * required;
    }
    return pos;
}

bool CharacterMover::simpleMove(Vec3 velocity) {
    float dt = engine().time().deltaTime();
    PhysicsWorld* w = PhysicsWorld::of(engine());
    float g = w ? w->gravity().y : -9.81f;
    if (grounded_) fallSpeed_ = 0;
    fallSpeed_ += g * dt;
    move(Vec3(velocity.x * dt, fallSpeed_ * dt, velocity.z * dt));
    if (grounded_) fallSpeed_ = 0;
    if (flags_ & mover_flags::Above) fallSpeed_ = std::min(fallSpeed_, 0.0f);
    return grounded_;
}

void CharacterMover::deliverHits() {
    if (hits_.empty()) return;
    // A callback may move this mover again; deliver from a copy of the list.
    std::vector<MoverHit> hits;
    std::vector<Handle> handles;
    hits.swap(hits_);
    handles.swap(hitHandles_);
    Handle self = handle();
    for (size_t i = 0; i < hits.size(); ++i) {
        if (!handles::get(self) || !handles::get(handles[i])) continue;
        Object& o = object();
        for (size_t k = 0; k < o.components().size(); ++k) {
            Component* c = o.components()[k].get();
            if (c->isActiveAndEnabled()) c->onMoverHit(hits[i]);
            if (!handles::get(self) || !handles::get(handles[i])) break;
        }
    }
    // Hand the storage back for the next move.
    hits.clear();
    handles.clear();
    if (hits_.empty()) {
        hits_.swap(hits);
        hitHandles_.swap(handles);
    }
}

}  // namespace sl
