// A self-contained health and magazine counter of the mission HUD.
#pragma once

#include "engine/core/component.h"

namespace sl {

class Text;

class HealthAndAmmoSystem final : public Component {
    SL_COMPONENT(HealthAndAmmoSystem)
public:
    static Ref<HealthAndAmmoSystem> instance;

    float maxHealth = 0;
    float currentHealth = 0;
    Ref<Text> ammoText;
    Ref<Text> healthText;
    int currentAmmo = 0;
    int totalAmmo = 0;
    int magSize = 0;

    static void describe(Describe<HealthAndAmmoSystem>& d);
    void awake() override;

    void ReloadAmmo();
    void Fired();
    void TakeDamage(int amount);
    void PlayerDied();
};

}  // namespace sl
