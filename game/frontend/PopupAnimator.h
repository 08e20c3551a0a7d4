// Marks the popup's animated panel in scene data; it has no fields and no behaviour of its own.
#pragma once

#include "engine/core/component.h"

namespace sl {

class PopupAnimator final : public Component {
    SL_COMPONENT(PopupAnimator)
public:
    static void describe(Describe<PopupAnimator>&) {}
};

}  // namespace sl
