// Joints: the spring is ours (a force applied before each step, only while stretched past its
// range); hinge and cone are Bullet constraints built from the bodies' current poses.
#include "engine/physics/joints.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics_world.h"

namespace sl {

namespace {

// Orthonormal frame at `origin` whose X is `twist` and Y is as close to `swing` as possible.
btTransform frameAt(Vec3 origin, Vec3 twist, Vec3 swing) {
    // A zero twist falls back to the right axis, so the frame always has an X to build on.
    Vec3 x = normalizeSafe(twist);
    if (x == Vec3(0)) x = axis::right;
    // Strip from swing the part along X, leaving a right angle between them. If swing is nearly
    // parallel to X, almost nothing remains to normalize, so another axis is projected the same
    // way. Up serves while |x.y| is under 0.9, which leaves a length of at least about 0.44. A
    // twist straight up has x.y = 1 and takes forward instead.
    Vec3 y = swing - x * dot(swing, x);
    if (length(y) < 1e-4f) y = std::abs(x.y) < 0.9f ? axis::up - x * x.y : axis::forward - x * x.z;
    y = glm::normalize(y);
    Vec3 z = cross(x, y);
    // Bullet's constructor takes its values row by row, so the three axes are laid out as columns:
    // the basis then turns local X into the twist.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis, bt(origin));
}

}  // namespace

// ------------------------------------------------------------------ Joint

Joint::Joint() = default;
// Defined here because the header only forward declares btTypedConstraint, and destroying the
// unique_ptr needs the full type.
Joint::~Joint() = default;

void Joint::describe(Describe<Joint>& d) {
    d.SL_FIELD(connectedBody)
        .SL_FIELD(anchor)
        .SL_FIELD(connectedAnchor)
        .SL_FIELD(autoConfigureConnectedAnchor)
        .SL_FIELD(enableCollision);
}

// A joint that doesn't override this has no Bullet constraint; rebuild() takes null as nothing to
// add. The spring works that way, through preStep() alone.
std::unique_ptr<btTypedConstraint> Joint::build() { return nullptr; }

PhysicsWorld* Joint::world() const { return PhysicsWorld::of(engine()); }
Body* Joint::ownBody() const { return object().getComponent<Body>(); }

void Joint::onEnable() {
    if (PhysicsWorld* w = world()) {
        w->addJoint(*this);
        registered_ = true;
    }
}

void Joint::onDisable() {
    if (PhysicsWorld* w = world()) w->removeJoint(*this);
    registered_ = false;
}

// Only marks the joint: an existing constraint keeps holding the previous body until rebuild()
// runs.
void Joint::setConnectedBody(Body* b) {
    connectedBody = Ref<Body>(b);
    dirty_ = true;
}

Vec3 Joint::worldAnchor() const { return object().transformPoint(anchor); }

Vec3 Joint::worldConnectedAnchor() const {
    Body* b = connectedBody.get();
    // Without a body the anchor is already a world point and goes through no transform.
    return b ? b->object().transformPoint(connectedAnchor) : connectedAnchor;
}

void Joint::rebuild() {
    PhysicsWorld* w = world();
    if (!w) return;
    // Bullet's world holds a plain pointer to the constraint, so it has to be taken out before it
    // is freed.
    if (constraint_) {
        w->native()->removeConstraint(constraint_.get());
        constraint_.reset();
    }
    Body* b = connectedBody.get();
    // Worked out again on every rebuild from where the anchor is now, overwriting any value set by
    // hand. With the anchor at (1, 2, 3) and an unrotated, unscaled body at (1, 0, 3), it becomes
    // (0, 2, 0).
    if (autoConfigureConnectedAnchor) {
        Vec3 p = worldAnchor();
        connectedAnchor = b ? b->object().inverseTransformPoint(p) : p;
    }
    // Cleared before build(), which sets it again when a body is not in the world yet; clearing it
    // afterwards would lose that retry.
    dirty_ = false;
    constraint_ = build();
    // Bullet's second argument disables collisions between the linked bodies, hence the negation.
    if (constraint_) w->native()->addConstraint(constraint_.get(), !enableCollision);
}

// ------------------------------------------------------------------ spring

void SpringJoint::describe(Describe<SpringJoint>& d) {
    d.base<Joint>();
    d.SL_FIELD(spring).SL_FIELD(damper).SL_FIELD(minDistance).SL_FIELD(maxDistance);
}

void SpringJoint::preStep(float) {
    Body* a = ownBody();
    Body* b = connectedBody.get();
    if (!b && !a) return;
    Vec3 pa = worldAnchor(), pb = worldConnectedAnchor();
    Vec3 d = pb - pa;
    float len = length(d);
    // Coinciding anchors give no direction to push along, and the division below would blow up.
    if (len < 1e-6f) return;
    // Signed distance outside the range: with a maximum of 2 a length of 2.5 gives 0.5, with a
    // minimum of 1 a length of 0.75 gives -0.25. Inside the range it stays 0 and the damper is
    // skipped too.
    float stretch = 0;
    if (len > maxDistance)
        stretch = len - maxDistance;
    else if (len < minDistance)
        stretch = len - minDistance;
    if (stretch == 0) return;
    Vec3 dir = d / len;
    Vec3 va = a ? a->pointVelocity(pa) : Vec3(0);
    Vec3 vb = b ? b->pointVelocity(pb) : Vec3(0);
    // `dir` runs from a to b, so the dot product is positive while the ends part. With spring 10,
    // stretch 0.5, damper 0.2 and a parting speed of 1, f is 5.2 and draws both ends together; a
    // negative f pushes them apart.
    float f = spring * stretch + damper * dot(vb - va, dir);
    // A kinematic end takes no force, yet its velocity still counts in the damping above.
    if (a && !a->isKinematic) a->addForceAtPosition(dir * f, pa);
    if (b && !b->isKinematic) b->addForceAtPosition(-dir * f, pb);
}

// ------------------------------------------------------------------ hinge

void HingeJoint::describe(Describe<HingeJoint>& d) {
    d.base<Joint>();
    d.SL_FIELD(axis).SL_FIELD(useLimits).SL_FIELD(minAngle).SL_FIELD(maxAngle);
}

std::unique_ptr<btTypedConstraint> HingeJoint::build() {
    Body* a = ownBody();
    if (!a || !a->state_->inWorld) {
        dirty_ = true;  // try again once the body is in the world
        return nullptr;
    }
    Body* b = connectedBody.get();
    if (b && !b->state_->inWorld) {
        dirty_ = true;
        return nullptr;
    }
    // One world frame is expressed in each body's space below, so the two halves coincide at build
    // time: the current poses become the hinge's rest position.
    btTransform frame = frameAt(worldAnchor(), object().transformDirection(axis), object().up());
    btRigidBody& ra = *a->state_->rigid;
    btTransform fa = ra.getWorldTransform().inverse() * frame;
    std::unique_ptr<btHingeConstraint> h;
    // Bullet hinges turn about the frame's Z axis: rotate our X (the hinge axis) onto it.
    btTransform toZ(btQuaternion(btVector3(0, 1, 0), -SIMD_HALF_PI));
    if (b) {
        btTransform fb = b->state_->rigid->getWorldTransform().inverse() * frame;
        h = std::make_unique<btHingeConstraint>(ra, *b->state_->rigid, fa * toZ, fb * toZ);
    } else {
        // With a single body, Bullet pins the hinge to the world where the frame stands now.
        h = std::make_unique<btHingeConstraint>(ra, fa * toZ);
    }
    if (useLimits) h->setLimit(minAngle * kDeg2Rad, maxAngle * kDeg2Rad);
    return h;
}

// ------------------------------------------------------------------ cone

void ConeJoint::describe(Describe<ConeJoint>& d) {
    d.base<Joint>();
    d.SL_FIELD(axis).SL_FIELD(swingAxis).SL_FIELD(swingLimit1).SL_FIELD(swingLimit2).SL_FIELD(twistLimit);
}

std::unique_ptr<btTypedConstraint> ConeJoint::build() {
    Body* a = ownBody();
    Body* b = connectedBody.get();
    // A missing connected body means the world and doesn't hold the build back; one that exists
    // but isn't in the world yet does, and the joint stays dirty.
    if (!a || !a->state_->inWorld || (b && !b->state_->inWorld)) {
        dirty_ = true;
        return nullptr;
    }
    btTransform frame =
        frameAt(worldAnchor(), object().transformDirection(axis), object().transformDirection(swingAxis));
    btRigidBody& ra = *a->state_->rigid;
    // As with the hinge, both bodies get the same world frame, so twist and swing are measured
    // from the poses at build time.
    btTransform fa = ra.getWorldTransform().inverse() * frame;
    std::unique_ptr<btConeTwistConstraint> c;
    if (b) {
        btTransform fb = b->state_->rigid->getWorldTransform().inverse() * frame;
        c = std::make_unique<btConeTwistConstraint>(ra, *b->state_->rigid, fa, fb);
    } else {
        c = std::make_unique<btConeTwistConstraint>(ra, fa);
    }
    // Bullet's first swing span is about the frame's Z, the second about its Y.
    c->setLimit(swingLimit2 * kDeg2Rad, swingLimit1 * kDeg2Rad, twistLimit * kDeg2Rad);
    return c;
}

}  // namespace sl
