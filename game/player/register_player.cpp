// Registers the player's body, view and state components for scene files.
#include "engine/core/describe.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Footsteps.h"
#include "game/player/HorizontalBob.h"
#include "game/player/LeanColliderDamage.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/VerticalBob.h"
#include "game/world/volumes/CarryButtons.h"
#include "game/world/volumes/DragRigidbody.h"

namespace sl {

// Called from registerGameComponents(), which declares it by hand, so a change of name here must
// be made there too. DragRigidbody and CarryButtons live with the world volumes but are added
// here, so they should not be added again elsewhere.
void registerPlayerComponents() {
    auto& r = ClassRegistry::get();
    r.add<FPSRigidBodyWalker>();
    r.add<FPSPlayer>();
    r.add<SmoothMouseLook>();
    r.add<CameraKick>();
    r.add<HorizontalBob>();
    r.add<VerticalBob>();
    r.add<Footsteps>();
    r.add<LeanColliderDamage>();
    r.add<DragRigidbody>();
    r.add<CarryButtons>();
}

}  // namespace sl
