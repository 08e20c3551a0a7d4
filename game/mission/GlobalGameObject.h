// Writes the first-run defaults of the stored progress once per installation and lives across
// every scene change.
#pragma once

#include "engine/core/component.h"

namespace sl {

class GlobalGameObject final : public Component {
    SL_COMPONENT(GlobalGameObject)
public:
    static Ref<GlobalGameObject> instance;

    static void describe(Describe<GlobalGameObject>&) {}
    void awake() override;
    void start() override;
    void onDestroy() override;
};

}  // namespace sl
