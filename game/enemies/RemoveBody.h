// Sits on a dead body and removes it once its time is up, leaving a carried gun pickup behind.
#pragma once

#include "engine/core/component.h"

namespace sl {

class RemoveBody final : public Component {
    SL_COMPONENT(RemoveBody)
public:
    float startTime = 0;
    float bodyStayTime = 15.0f;
    ObjectRef GunPickup;

    static void describe(Describe<RemoveBody>& d);
    void onEnable() override;
    void fixedUpdate() override;

private:
    bool counting_ = false;
};

}  // namespace sl
