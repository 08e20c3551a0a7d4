// A rigid body on a scene object: mass, drag, gravity, kinematic mode, rotation locks, velocity,
// forces and sleep. Its colliders are those on its object and its descendants (down to the next
// body); dynamic bodies write their object's pose after each physics step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

#include <memory>

namespace sl {

class PhysicsWorld;
struct BodyState;

class Body final : public Component {
    SL_COMPONENT(Body)
public:
    Body();
    ~Body() override;

    float mass = 1.0f;
    float drag = 0.0f;          // linear drag per second (velocity loses drag*dt of itself)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;   // follows its object; pushes but is never pushed
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    static void describe(Describe<Body>& d);

    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    // Velocity of the body's material at a world point (linear plus spin).
    Vec3 pointVelocity(Vec3 worldPoint) const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A push away from `origin` that fades linearly to nothing at `radius` (no fading when the
    // radius is 0), measured to the nearest point of the body's bounds. The push is applied as
    // if from `upwardsModifier` below the origin, so it lifts the body as well.
    void addExplosionForce(float force, Vec3 origin, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void setMass(float m);
    void setUseGravity(bool on);
    void setKinematic(bool on);
    void setDrag(float linear, float angular);
    // All three rotation locks at once (true: the body never tips over).
    void setFreezeRotation(bool on);
    void setFreezeRotation(bool x, bool y, bool z);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    // Centre of mass in world space.
    Vec3 worldCenterOfMass() const;
    // Box around all of the body's solid colliders.
    Bounds bounds() const;
    // Moves the body at once (and its object), keeping its velocity.
    void teleport(Vec3 position, Quat rotation);

private:
    friend class PhysicsWorld;
    friend class HingeJoint;
    friend class ConeJoint;
    PhysicsWorld* world() const;
    void refreshMassAndFlags();
    std::unique_ptr<BodyState> state_;
};

}  // namespace sl
