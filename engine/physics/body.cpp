// Body: the component face of a Bullet rigid body. Structure and stepping are the world's.
#include "engine/physics/body.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace sl {

// The Bullet body exists from construction, with an empty shape and outside any world, so the
// velocity and force methods have something to work on before onEnable.
Body::Body() : state_(std::make_unique<BodyState>()) {
    auto& s = *state_;
    s.body = this;
    s.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, s.empty.get(), btVector3(0.1f, 0.1f, 0.1f));
    s.rigid = std::make_unique<btRigidBody>(info);
    // Leads from a bare Bullet object back to this state; the index set next tells what kind of
    // thing the pointer refers to.
    s.rigid->setUserPointer(&s);
    s.rigid->setUserIndex(kTagBody);
}

// Defined here because destroying `state_` needs the complete BodyState type.
Body::~Body() = default;

void Body::describe(Describe<Body>& d) {
    d.SL_FIELD(mass)
        .SL_FIELD(drag)
        .SL_FIELD(angularDrag)
        .SL_FIELD(useGravity)
        .SL_FIELD(isKinematic)
        .SL_FIELD(freezeRotationX)
        .SL_FIELD(freezeRotationY)
        .SL_FIELD(freezeRotationZ);
}

// May return null, so callers must test it. It warns once about a missing world; methods that ask
// PhysicsWorld::of directly stay silent.
PhysicsWorld* Body::world() const {
    PhysicsWorld* w = PhysicsWorld::of(engine());
    if (!w)
        log::once("physics.missing", log::Level::Warn,
                  "physics: colliders and bodies are in the scene but no physics world is installed");
    return w;
}

void Body::onEnable() {
    if (PhysicsWorld* w = world()) w->addBody(*this);
}

void Body::onDisable() {
    if (PhysicsWorld* w = world()) w->removeBody(*this);
}

// Hands changed mass or kinematic state to the world. With no world, only the fields change.
void Body::refreshMassAndFlags() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->bodyChanged(*this);
}

Vec3 Body::velocity() const { return toVec(state_->rigid->getLinearVelocity()); }

void Body::setVelocity(Vec3 v) {
    if (isKinematic) return;
    state_->rigid->setLinearVelocity(bt(v));
    // Bullet does not move a sleeping body, so a real velocity has to wake it. Setting zero leaves
    // a sleeper asleep.
    if (v != Vec3(0)) state_->rigid->activate(true);
}

Vec3 Body::angularVelocity() const { return toVec(state_->rigid->getAngularVelocity()); }

void Body::setAngularVelocity(Vec3 w) {
    if (isKinematic) return;
    // The angular factor is 0 on a frozen axis, which drops any spin asked for there.
    state_->rigid->setAngularVelocity(bt(w) * state_->rigid->getAngularFactor());
    if (w != Vec3(0)) state_->rigid->activate(true);
}

Vec3 Body::pointVelocity(Vec3 p) const {
    const btRigidBody& rb = *state_->rigid;
    // Bullet wants the point as an offset from the centre of mass, in world axes, and returns
    // linear velocity plus spin cross offset. Spin 2 about y, seen 3 units along x, adds (0, 0,
    // -6).
    return toVec(rb.getVelocityInLocalPoint(bt(p) - rb.getCenterOfMassPosition()));
}

// Force and Acceleration gather in Bullet until the next step, while Impulse and VelocityChange
// alter the velocity at once. A zero vector returns early and so does not wake the body.
void Body::addForce(Vec3 f, ForceMode mode) {
    if (isKinematic || f == Vec3(0)) return;
    btRigidBody& rb = *state_->rigid;
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(bt(f));
            break;
        case ForceMode::Acceleration:
            // Bullet divides force by mass, so multiplying first cancels it: acceleration 5 on
            // mass 2 is applied as force 10.
            rb.applyCentralForce(bt(f * m));
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(bt(f));
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + bt(f));
            break;
    }
    rb.activate(true);
}

void Body::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (isKinematic || f == Vec3(0)) return;
    btRigidBody& rb = *state_->rigid;
    // The offset from the centre of mass is what turns part of the push into spin.
    btVector3 rel = bt(p) - rb.getCenterOfMassPosition();
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            rb.applyForce(bt(f), rel);
            break;
        case ForceMode::Acceleration:
            rb.applyForce(bt(f * m), rel);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(bt(f), rel);
            break;
        case ForceMode::VelocityChange:
            // Goes through an impulse, unlike addForce, because the push must change the spin as
            // well as the linear velocity.
            rb.applyImpulse(bt(f * m), rel);
            break;
    }
    rb.activate(true);
}

void Body::addTorque(Vec3 t, ForceMode mode) {
    if (isKinematic || t == Vec3(0)) return;
    btRigidBody& rb = *state_->rigid;
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(bt(t));
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(bt(t));
            break;
        case ForceMode::Acceleration:
            // Bullet multiplies torque by the inverse inertia, so the inertia is applied first to
            // make `t` the resulting angular acceleration.
            rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * bt(t));
            break;
        case ForceMode::VelocityChange:
            // Writing the velocity directly bypasses the factor that applyTorque applies, so it is
            // applied here to keep frozen axes still.
            rb.setAngularVelocity(rb.getAngularVelocity() + bt(t) * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

// Distance is measured to the nearest point of the bounds, not to the centre, so a large body
// feels a blast that only reaches its edge.
void Body::addExplosionForce(float force, Vec3 origin, float radius, float upwardsModifier, ForceMode mode) {
    if (isKinematic) return;
    Bounds b = bounds();
    Vec3 nearest = b.closestPoint(origin);
    float d = distance(nearest, origin);
    if (radius > 0 && d > radius) return;
    // Falls off in a straight line: radius 10 at distance 4 leaves 0.6 of the force, and exactly
    // at the radius nothing is left. A radius of zero or less means no limit and no falloff.
    float falloff = radius > 0 ? 1.0f - d / radius : 1.0f;
    // Lowering the origin tilts the push upwards; the distance and falloff above still use the
    // real origin.
    Vec3 from = origin - axis::up * upwardsModifier;
    Vec3 dir = normalizeSafe(worldCenterOfMass() - from);
    // A centre exactly on the lowered origin gives no direction, so the push goes straight up.
    if (dir == Vec3(0)) dir = axis::up;
    addForce(dir * (force * falloff), mode);
}

void Body::setMass(float m) {
    mass = m;
    refreshMassAndFlags();
}

void Body::setUseGravity(bool on) {
    if (useGravity == on) return;
    useGravity = on;
    btRigidBody& rb = *state_->rigid;
    // The flag keeps Bullet's world from writing its own gravity over the value set on this body.
    rb.setFlags(on ? (rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (rb.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    PhysicsWorld* w = PhysicsWorld::of(engine());
    rb.setGravity(on && w ? bt(w->gravity()) : btVector3(0, 0, 0));
    // A sleeping body would otherwise hang where it is after gravity comes back.
    rb.activate(true);
}

void Body::setKinematic(bool on) {
    if (isKinematic == on) return;
    isKinematic = on;
    refreshMassAndFlags();
}

void Body::setDrag(float linear, float angular) {
    drag = linear;
    angularDrag = angular;
}

void Body::setFreezeRotation(bool on) { setFreezeRotation(on, on, on); }

void Body::setFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
    btRigidBody& rb = *state_->rigid;
    btVector3 f(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f);
    rb.setAngularFactor(f);
    // The factor limits later changes only, so spin already present on a newly frozen axis is
    // removed here.
    rb.setAngularVelocity(rb.getAngularVelocity() * f);
    rb.activate(true);
}

bool Body::isSleeping() const {
    return state_->inWorld && !isKinematic && state_->rigid->getActivationState() == ISLAND_SLEEPING;
}

void Body::sleep() {
    if (isKinematic) return;
    btRigidBody& rb = *state_->rigid;
    // Velocities are cleared first, so the body does not resume its old motion when it wakes.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
}

void Body::wakeUp() { state_->rigid->activate(true); }

Vec3 Body::worldCenterOfMass() const {
    // Outside the world the pose is taken from the object, since the Bullet transform need not
    // have followed it.
    if (!state_->inWorld) return object().transformPoint(state_->offset);
    return toVec(state_->rigid->getCenterOfMassPosition());
}

Bounds Body::bounds() const {
    // Outside the world the box is a single point at the object's position, so addExplosionForce
    // then measures its distance to that point.
    if (!state_->inWorld) {
        Vec3 p = object().position();
        return {p, p};
    }
    btVector3 mn, mx;
    state_->rigid->getCollisionShape()->getAabb(state_->rigid->getWorldTransform(), mn, mx);
    return {toVec(mn), toVec(mx)};
}

// Moves the object and the Bullet body together and leaves the velocities as they are.
void Body::teleport(Vec3 position, Quat rotation) {
    object().setPositionAndRotation(position, rotation);
    auto& s = *state_;
    // Bullet places a body by its centre of mass, so the offset is turned with the object and
    // added. With the object at (5, 0, 0), offset (0, 1, 0) and a quarter turn about z, the centre
    // lands at (4, 0, 0).
    btTransform t = btPose(object().position() + object().rotation() * s.offset, object().rotation());
    s.rigid->setWorldTransform(t);
    // Bullet keeps a second transform for interpolation, which would otherwise still hold the old
    // pose.
    s.rigid->setInterpolationWorldTransform(t);
    // Read back from the object, not from the arguments, so the record matches the pose it
    // actually has.
    s.lastPos = object().position();
    s.lastRot = object().rotation();
    if (s.inWorld) {
        // Refreshes the broadphase box now, so a query made before the next step finds the body in
        // its new place.
        if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->native()->updateSingleAabb(s.rigid.get());
        s.rigid->activate(true);
    }
}

}  // namespace sl
