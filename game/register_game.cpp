#include "game/register_game.h"

#include "engine/core/describe.h"
#include "game/mission/GlobalGameObject.h"

namespace sl {

void registerGameComponents() {
    auto& r = ClassRegistry::get();
    r.add<GlobalGameObject>();
}

}  // namespace sl
