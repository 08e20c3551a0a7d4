// Keeps one copy of a pickup template in place, and puts a new one there a fixed time after the
// copy was taken.
#pragma once

#include "engine/content/template_ref.h"
#include "engine/core/component.h"

#include <string>
#include <vector>

namespace sl {

class WeaponSpawn final : public Component {
    SL_COMPONENT(WeaponSpawn)
public:
    TemplateRef gunPrefab;
    float spawnTime = 30.0f;
    ObjectRef gunInstance;
    float timeLeft = 0.0f;

    static void describe(Describe<WeaponSpawn>& d);
    void start() override;
    void update() override;
    void checkContent(std::vector<std::string>& problems) const;
};

}  // namespace sl
