// An ambush volume: keeps its enemies hidden until the player walks in, then shows them and
// removes itself, so it springs once.
#pragma once

#include "engine/core/component.h"

#include <vector>

namespace sl {

class MonsterTrigger final : public Component {
    SL_COMPONENT(MonsterTrigger)
public:
    std::vector<ObjectRef> npcsToTrigger;

    static void describe(Describe<MonsterTrigger>& d);
    void start() override;
    void onTriggerEnter(Collider& other) override;

private:
    bool sprung_ = false;
};

// An ambush behind a usable object: its enemies stay hidden until the player uses the object;
// it can be used again.
class MonsterItemTrap final : public Component {
    SL_COMPONENT(MonsterItemTrap)
public:
    std::vector<ObjectRef> npcsToTrigger;

    static void describe(Describe<MonsterItemTrap>& d);
    void start() override;
    void ActivateObject();
};

// Shows or hides every listed object; empty entries are skipped.
void setAllActive(const std::vector<ObjectRef>& objects, bool on);

}  // namespace sl
