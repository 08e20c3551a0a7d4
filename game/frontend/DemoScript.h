// A bare on-screen "Start" button that fades to a scene: for trying scene changes quickly.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace sl {

class DemoScript final : public Component {
    SL_COMPONENT(DemoScript)
public:
    std::string scene;
    Color loadToColor{1, 1, 1, 1};

    static void describe(Describe<DemoScript>& d);
    void onOverlay() override;
};

}  // namespace sl
