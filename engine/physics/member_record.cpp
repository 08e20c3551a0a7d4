// What the broadphase's indexes keep of each member.
#include "engine/physics/member_record.h"

#include "engine/physics/collider.h"

namespace sl {

MemberRecord recordOf(btCollisionObject* o) {
    MemberRecord r;
    r.object = o;
    r.alive = true;
    // Only a collider without a body keeps its pose here: nothing moves it without a new box.
    // A body can be woken and moved inside a step before Bullet gives it its box, so its
    // record always reads the live object.
    if (o->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && o->getUserIndex() == kTagCollider) {
        r.form = exact::formOf(*o->getCollisionShape());
        if (r.form.kind != exact::Form::None) r.pose = o->getWorldTransform();
        const auto* cp = static_cast<const CollisionProxy*>(o->getUserPointer());
        if (Collider* c = cp->collider) {
            r.collider = c;
            r.owner = &c->object();
            r.body = c->attachedBody();
            r.layer = cp->layer;
            r.trigger = cp->kind == CollisionProxy::Trigger;
            r.fixedKind = cp->kind == CollisionProxy::Fixed || r.trigger;
        }
    }
    return r;
}

}  // namespace sl
