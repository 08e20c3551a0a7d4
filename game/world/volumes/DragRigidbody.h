// The player's object-dragging tool: the "Move Object" button picks up a loose body in reach,
// holds it on a spring ahead of the camera while the button is held, and the throw button
// flings it along the view.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "engine/routine/routine.h"

#include <optional>

namespace sl {

class FPSRigidBodyWalker;
class FPSPlayer;
class InputControl;
class SpringJoint;
class Body;

class DragRigidbody final : public Component {
    SL_COMPONENT(DragRigidbody)
public:
    Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    Ref<FPSPlayer> FPSPlayerComponent;
    Ref<InputControl> InputComponent;
    float spring = 75.0f;
    float damper = 1.0f;
    float drag = 10.0f;
    float angularDrag = 5.0f;
    float distance = 0;          // maximum stretch of the carrying joint
    float reachDistance = 2.5f;  // pick-up reach before the height adjustment
    float reachDistanceAmt = 0;  // reach in use, set at start
    float throwForce = 7.0f;
    bool attachToCenterOfMass = false;
    Ref<SpringJoint> springJoint;  // on the "Rigidbody dragger" object, made on the first pick-up
    float oldDrag = 0, oldAngularDrag = 0;
    bool dragState = false;
    int layersToDrag = 0;  // bit per layer; empty picks up nothing
    ObjectRef mainCamTransform;

    static void describe(Describe<DragRigidbody>& d);
    void start() override;
    void update() override;
    void onContactEnter(const Contact& c) override;

    // The carrying sequence, once per frame until the body is let go.
    Routine DragObject(float distance);
    // Lets go of the carried body and gives it back its own drag.
    void DropObject();

    // What the touch buttons show: a loose body the ray reaches now, and a carry in progress.
    Body* inReach() const;
    bool carrying() const { return carrying_; }

private:
    std::optional<RaycastHit> reach() const;
    Body* carried() const;
    bool carrying_ = false;  // DragObject is running
};

}  // namespace sl
