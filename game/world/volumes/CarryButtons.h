// The HUD's carry buttons, shown like the use prompt: the grab button while a loose object is in
// reach of the dragging tool (and, turned into a drop button, while one is carried), the throw
// button while one is carried. They press the touch bridge's carry toggle and throw hold; once
// nothing is carried any more (thrown, dropped, pulled out of reach) the toggle is let go, so
// the next tap picks something up again.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace sl {

class DragRigidbody;
class FPSPlayerController;

class CarryButtons final : public Component {
    SL_COMPONENT(CarryButtons)
public:
    Ref<DragRigidbody> DragComponent;  // found through the main camera when left empty
    ObjectRef grabButton;
    ObjectRef throwButton;
    std::string grabIcon = "open_with";
    std::string dropIcon = "south";

    static void describe(Describe<CarryButtons>& d);
    void start() override;
    void update() override;

private:
    Ref<FPSPlayerController> controller_;
    int idleFrames_ = 0;
};

}  // namespace sl
