// Marks an object as an enemy for the HUD's indicators; carries no behaviour of its own.
#pragma once

#include "engine/core/component.h"

namespace sl {

class EnemyIndicator final : public Component {
    SL_COMPONENT(EnemyIndicator)
public:
    static void describe(Describe<EnemyIndicator>&) {}
};

}  // namespace sl
