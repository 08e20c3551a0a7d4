// Something hanging (fruit, a lamp) whose body starts weightless and drops, with a sound, the
// first time it is hit or bumped into. It falls once.
#pragma once

#include "engine/core/component.h"

namespace sl {

class AppleFall final : public Component {
    SL_COMPONENT(AppleFall)
public:
    ObjectRef myTransform;

    static void describe(Describe<AppleFall>& d);
    void awake() override;
    void onContactEnter(const Contact& contact) override;

    void ApplyDamage(float damage);

private:
    void fall();
};

}  // namespace sl
