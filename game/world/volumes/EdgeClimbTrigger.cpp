/*
 * Lifts the player over a ledge, then stays disarmed until a second volume arms it again. While
 * the player is inside, each stay call pushes the body up and holds the walker in a climbing
 * state; the exit clears that state and disables the box collider, whose enabled flag is the state
 * the two components share.
 */
#include "game/world/volumes/EdgeClimbTrigger.h"

#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/world/volumes/volume_common.h"

namespace sl {

void EdgeClimbTrigger::describe(Describe<EdgeClimbTrigger>& d) {
    d.SL_FIELD(upwardPullForce).SL_FIELD(playerObj);
    d.contentRule(&EdgeClimbTrigger::contentRules);
}

// Two checks, because requireTrigger also accepts a collider of another shape, which onTriggerExit
// could not switch off, so the lift would repeat.
void EdgeClimbTrigger::contentRules(std::vector<std::string>& problems) const {
    if (!object().getComponent<BoxCollider>()) problems.push_back("the ledge volume needs a box trigger to switch off");
    requireTrigger(*this, problems);
}

void EdgeClimbTrigger::start() { playerObj = findPlayerObject(*this); }

void EdgeClimbTrigger::onTriggerStay(Collider& other) {
    if (!isPlayerCollider(other)) return;
    Object* p = playerObj.get();
    if (!p) return;
    // Added afresh on every stay call: at the default 0.3, ten steps add 3 to the upward velocity,
    // before gravity.
    if (Body* b = p->getComponent<Body>()) b->addForce({0, upwardPullForce, 0}, ForceMode::VelocityChange);
    if (FPSRigidBodyWalker* w = p->getComponent<FPSRigidBodyWalker>()) {
        w->climbing = true;
        w->noClimbingSfx = true;
        w->inputY = 1.0f;
        w->grounded = true;
        w->jumpBtn = false;
    }
}

void EdgeClimbTrigger::onTriggerExit(Collider& other) {
    // Tested first, so a prop leaving the volume does not use up the lift.
    if (!isPlayerCollider(other)) return;
    if (Object* p = playerObj.get())
        if (FPSRigidBodyWalker* w = p->getComponent<FPSRigidBodyWalker>()) {
            w->climbing = false;
            w->noClimbingSfx = false;
        }
    // It lifts once; the companion volume arms it again.
    if (BoxCollider* box = object().getComponent<BoxCollider>()) box->setEnabled(false);
}

void EdgeClimbTriggerActivate::describe(Describe<EdgeClimbTriggerActivate>& d) {
    d.SL_FIELD(triggerToActivate);
    d.contentRule(&EdgeClimbTriggerActivate::contentRules);
}

void EdgeClimbTriggerActivate::contentRules(std::vector<std::string>& problems) const {
    if (!triggerToActivate) problems.push_back("field 'triggerToActivate': no ledge trigger to arm again");
    requireTrigger(*this, problems);
}

void EdgeClimbTriggerActivate::onTriggerEnter(Collider&) {
    if (BoxCollider* box = triggerToActivate.get()) box->setEnabled(true);
}

}  // namespace sl
