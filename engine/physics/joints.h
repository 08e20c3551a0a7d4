// Joints between two bodies: a spring that pulls once stretched past its maximum distance (the
// object-dragging tool), and the hinge and cone joints that hold a dead body's limbs together.
// The joint sits on an object with a Body; `connectedBody` empty means "the world".
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

#include <memory>

class btTypedConstraint;

namespace sl {

class Body;
class PhysicsWorld;

class Joint : public Component {
    SL_COMPONENT(Joint)
public:
    Joint();
    ~Joint() override;
    Ref<Body> connectedBody;
    Vec3 anchor{0};            // on this object, in its local frame
    Vec3 connectedAnchor{0};   // on the connected object (local), or a world point without one
    bool autoConfigureConnectedAnchor = true;  // place connectedAnchor where `anchor` is now
    bool enableCollision = false;

    static void describe(Describe<Joint>& d);
    void onEnable() override;
    void onDisable() override;

    void setConnectedBody(Body* b);
    // World positions of both anchors.
    Vec3 worldAnchor() const;
    Vec3 worldConnectedAnchor() const;

protected:
    PhysicsWorld* world() const;
    Body* ownBody() const;
    friend class PhysicsWorld;
    // Called by the world before each step (springs) or when (re)building constraints.
    virtual void preStep(float /*dt*/) {}
    virtual std::unique_ptr<btTypedConstraint> build();
    void rebuild();
    std::unique_ptr<btTypedConstraint> constraint_;
    bool dirty_ = true;
    bool registered_ = false;
};

class SpringJoint final : public Joint {
    SL_COMPONENT(SpringJoint)
public:
    float spring = 10.0f;
    float damper = 0.2f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    static void describe(Describe<SpringJoint>& d);

private:
    void preStep(float dt) override;
};

class HingeJoint final : public Joint {
    SL_COMPONENT(HingeJoint)
public:
    Vec3 axis{1, 0, 0};   // local to this object
    bool useLimits = false;
    float minAngle = -45.0f;  // degrees
    float maxAngle = 45.0f;
    static void describe(Describe<HingeJoint>& d);

private:
    std::unique_ptr<btTypedConstraint> build() override;
};

// Twist about `axis` within ±twistLimit, swing of that axis within the two swing limits.
class ConeJoint final : public Joint {
    SL_COMPONENT(ConeJoint)
public:
    Vec3 axis{1, 0, 0};
    Vec3 swingAxis{0, 1, 0};
    float swingLimit1 = 30.0f;  // degrees, about swingAxis
    float swingLimit2 = 30.0f;  // degrees, about axis x swingAxis
    float twistLimit = 20.0f;
    static void describe(Describe<ConeJoint>& d);

private:
    std::unique_ptr<btTypedConstraint> build() override;
};

}  // namespace sl
