// Registers the physics component classes with the class registry for scene files.
#include "engine/physics/physics.h"

namespace sl {

void registerPhysicsComponents() {
    auto& r = ClassRegistry::get();
    r.add<Body>();
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<MeshCollider>();
    r.add<TerrainCollider>();
    r.add<CharacterMover>();
    r.add<SpringJoint>();
    r.add<HingeJoint>();
    r.add<ConeJoint>();
}

}  // namespace sl
