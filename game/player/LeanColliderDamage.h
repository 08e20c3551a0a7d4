// Relays hits on the player's lean collider (the leaning upper body) to the player's state.
#pragma once

#include "engine/core/component.h"

namespace sl {

class FPSPlayer;

class LeanColliderDamage final : public Component {
    SL_COMPONENT(LeanColliderDamage)
public:
    Ref<FPSPlayer> FPSPlayerComponent;

    static void describe(Describe<LeanColliderDamage>& d);
    void start() override;
    void ApplyDamage(float damage);

private:
    void findPlayer();
};

}  // namespace sl
