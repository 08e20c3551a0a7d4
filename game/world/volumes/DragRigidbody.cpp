/*
 * Lets the player carry and throw loose bodies by hanging them on a spring joint. update() casts a
 * ray from the camera on a button press, connects the body it meets to a reusable kinematic
 * dragger and starts DragObject(), which moves that dragger with the view each frame until
 * something ends the carry. The joint's connected body is the link between the methods:
 * DropObject() clears it, and the running routine notices and stops. The body's own drag is saved
 * at pick-up and given back on release.
 */
#include "game/world/volumes/DragRigidbody.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_world.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/world/volumes/volume_common.h"

namespace sl {

void DragRigidbody::describe(Describe<DragRigidbody>& d) {
    d.SL_FIELD(FPSWalkerComponent)
        .SL_FIELD(FPSPlayerComponent)
        .SL_FIELD(InputComponent)
        .SL_FIELD(spring)
        .SL_FIELD(damper)
        .SL_FIELD(drag)
        .SL_FIELD(angularDrag)
        .SL_FIELD(distance)
        .SL_FIELD(reachDistance)
        .SL_FIELD(reachDistanceAmt)
        .SL_FIELD(throwForce)
        .SL_FIELD(attachToCenterOfMass)
        .SL_FIELD(springJoint)
        .SL_FIELD(oldDrag)
        .SL_FIELD(oldAngularDrag)
        .SL_FIELD(dragState)
        .SL_FIELD(layersToDrag)
        .SL_FIELD(mainCamTransform);
    d.op("DragObject", &DragRigidbody::DragObject);
    d.op("DropObject", &DragRigidbody::DropObject);
}

void DragRigidbody::start() {
    FPSWalkerComponent = object().getComponent<FPSRigidBodyWalker>();
    FPSPlayerComponent = object().getComponent<FPSPlayer>();
    InputComponent = object().getComponent<InputControl>();
    if (CameraKick* kick = findCameraKick(*this)) mainCamTransform = &kick->object();
    // A crouched or prone player's shorter capsule would otherwise leave floor objects out of reach.
    float ratio = 1.0f;
    if (FPSRigidBodyWalker* w = FPSWalkerComponent.get())
        if (CapsuleCollider* cap = w->capsule.get(); cap && cap->height > 0)
            ratio = 1.0f - w->playerHeightMod / cap->height;
    // With a capsule height of 2 and a playerHeightMod of 0.5 the ratio is 0.75, and a reach of
    // 2.5 becomes about 3.33. A ratio of zero or less cannot be divided by sensibly, so the plain
    // reach is used.
    reachDistanceAmt = ratio > 0 ? reachDistance / ratio : reachDistance;
}

std::optional<RaycastHit> DragRigidbody::reach() const {
    Object* cam = mainCamTransform.get();
    PhysicsWorld* world = PhysicsWorld::of(engine());
    if (!cam || !world || layersToDrag == 0) return std::nullopt;
    std::optional<RaycastHit> hit = world->raycast(cam->position(), cam->forward(), reachDistanceAmt,
                                                   static_cast<LayerMask>(layersToDrag), QueryTriggers::Ignore);
    if (!hit || !hit->body || hit->body->isKinematic) return std::nullopt;
    return hit;
}

Body* DragRigidbody::inReach() const {
    if (carrying_) return nullptr;
    const FPSPlayer* player = FPSPlayerComponent.get();
    if (!player || player->zoomed || player->hitPoints < 1) return nullptr;
    std::optional<RaycastHit> hit = reach();
    return hit ? hit->body : nullptr;
}

// The joint's connection is the one record of what is held, so a body that was dropped or
// destroyed reads as null here.
Body* DragRigidbody::carried() const {
    SpringJoint* j = springJoint.get();
    return j ? j->connectedBody.get() : nullptr;
}

void DragRigidbody::update() {
    InputControl* in = InputComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    if (!in || !in->movePress || !player || player->zoomed || player->hitPoints < 1) return;
    if (carrying_) return;  // the carry in progress reads the button itself
    std::optional<RaycastHit> hit = reach();
    if (!hit) return;
    if (!springJoint) {
        // One dragger serves every pick-up.
        Object* dragger = engine().createObject("Rigidbody dragger");
        Body* kin = dragger->addComponent<Body>();
        // Kinematic, so that the spring pulls the body to the dragger and not the dragger to the
        // body.
        kin->setKinematic(true);
        kin->setUseGravity(false);
        springJoint = dragger->addComponent<SpringJoint>();
    }
    SpringJoint* joint = springJoint.get();
    Object& dragger = joint->object();
    dragger.setPosition(hit->point);
    if (attachToCenterOfMass) {
        const Vec3 com = hit->body->worldCenterOfMass() - hit->body->object().position();
        const Vec3 world = object().rotation() * com + hit->body->object().position();
        joint->anchor = dragger.inverseTransformPoint(world);
    } else {
        joint->anchor = Vec3(0);
    }
    joint->spring = spring;
    joint->damper = damper;
    joint->maxDistance = distance;
    // Must come before the routine starts, since DragObject() finds its body through this joint
    // and gives up without one. The hit distance passed on becomes the holding distance, so the
    // body is not yanked nearer or further.
    joint->setConnectedBody(hit->body);
    startRoutine(DragObject(hit->distance));
}

Routine DragRigidbody::DragObject(float holdDistance) {
    SpringJoint* joint = springJoint.get();
    Body* body = carried();
    if (!joint || !body) co_return;
    carrying_ = true;
    // Saved once per carry: a second save would take the heavier carrying drag for the body's own
    // and make it permanent.
    if (!dragState) {
        oldDrag = body->drag;
        oldAngularDrag = body->angularDrag;
        dragState = true;
    }
    // A body found with gravity off, one hanging in place for instance, plays its own sound and
    // begins to fall; gravity stays on after it is let go.
    if (!body->useGravity) {
        const float ts = engine().time().timeScale;
        if (AudioSource* s = body->object().getComponent<AudioSource>()) {
            s->pitch = engine().random().range(0.75f * ts, ts);
            s->play();
        }
        body->setUseGravity(true);
    }
    body->setDrag(drag, angularDrag);
    for (;;) {
        InputControl* in = InputComponent.get();
        FPSPlayer* player = FPSPlayerComponent.get();
        Object* cam = mainCamTransform.get();
        // Looked up afresh each frame, because a contact or the body's destruction can break the
        // link while the routine is suspended.
        body = carried();
        if (!in || !in->moveHold || !body || !player || player->zoomed || player->hitPoints <= 0 || !cam) break;
        Object& dragger = joint->object();
        dragger.setPosition(cam->position() + cam->forward() * holdDistance);
        if (in->throwHold) {
            // From mass 1 upward the impulse grows with mass, so the default throw adds a speed of
            // 7 whatever the weight; a body of mass 0.2 gets a fixed 7 x 0.5 = 3.5 impulse.
            const float k = body->mass >= 1.0f ? body->mass : 0.5f;
            body->addForceAtPosition(cam->forward() * (throwForce * k), dragger.position(), ForceMode::Impulse);
            break;
        }
        // The body can lag behind the dragger when something blocks it; with a reach of 2.5 the
        // carry ends once it is 3.5 from the camera.
        if (glm::length(body->object().position() - cam->position()) >= 1.4f * reachDistanceAmt) break;
        if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) w->holdingObject = true;
        co_await nextFrame();
    }
    carrying_ = false;
    if (carried()) {
        DropObject();
    } else {
        // The body went while carried (destroyed, say): nothing to restore, but the saved drag
        // belongs to it, not to the next body picked up.
        if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) w->holdingObject = false;
        dragState = false;
    }
}

void DragRigidbody::DropObject() {
    if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) w->holdingObject = false;
    SpringJoint* joint = springJoint.get();
    if (!joint) return;
    // Drag goes back before the joint is cleared, because the body is reached through the joint.
    // carrying_ is left for the routine to reset when it next runs, and until then update() starts
    // no new pick-up.
    if (Body* body = joint->connectedBody.get(); body && dragState) body->setDrag(oldDrag, oldAngularDrag);
    joint->setConnectedBody(nullptr);
    dragState = false;
}

void DragRigidbody::onContactEnter(const Contact& c) {
    // A carried body pushed into the player's own body would shove the player around.
    Body* body = carried();
    // The null test matters: with nothing carried, a contact that has no body would otherwise
    // compare equal and cause a drop.
    if (body && c.body == body) DropObject();
}

}  // namespace sl
