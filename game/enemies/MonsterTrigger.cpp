#include "game/enemies/MonsterTrigger.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace sl {

void setAllActive(const std::vector<ObjectRef>& objects, bool on) {
    for (const ObjectRef& r : objects)
        if (Object* o = r.get()) o->setActive(on);
}

void MonsterTrigger::describe(Describe<MonsterTrigger>& d) { d.SL_FIELD(npcsToTrigger); }

void MonsterTrigger::start() { setAllActive(npcsToTrigger, false); }

void MonsterTrigger::onTriggerEnter(Collider& other) {
    // The trigger goes at the end of the step; a second collider entering in the same step
    // must not spring it again.
    if (sprung_ || !other.object().compareTag("Player")) return;
    sprung_ = true;
    setAllActive(npcsToTrigger, true);
    engine().destroy(&object());
}

void MonsterItemTrap::describe(Describe<MonsterItemTrap>& d) {
    d.SL_FIELD(npcsToTrigger);
    d.op("ActivateObject", &MonsterItemTrap::ActivateObject);
}

void MonsterItemTrap::start() { setAllActive(npcsToTrigger, false); }

void MonsterItemTrap::ActivateObject() { setAllActive(npcsToTrigger, true); }

}  // namespace sl
