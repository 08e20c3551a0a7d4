/*
 * Moves the object vertically each frame and picks the direction by comparing its height with two
 * limits: the height it had on its first update and that of pointB.
 */
#include "game/world/volumes/MovingElevator.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace sl {

void MovingElevator::describe(Describe<MovingElevator>& d) {
    d.SL_FIELD(pointB).SL_FIELD(pointA).SL_FIELD(speed).SL_FIELD(direction);
    d.contentRule(&MovingElevator::contentRules);
}

void MovingElevator::contentRules(std::vector<std::string>& problems) const {
    if (!pointB) problems.push_back("field 'pointB': the elevator has no bottom mark");
}

void MovingElevator::update() {
    if (firstRun_) {
        pointA = object().position();
        firstRun_ = false;
    }
    Object* b = pointB.get();
    if (!b) {
        // Without a bottom it would rise for ever; it stays at the top instead.
        if (!warned_) log::warnf("MovingElevator '{}': pointB is missing; it stays put", object().path());
        warned_ = true;
        return;
    }
    // The side decides the direction, not a flip, so a large overshoot cannot make it jitter.
    // Starting at 10 with pointB at 0 and steps of 1, it rises to 11, turns, goes down to -1 and
    // turns again.
    const float y = object().position().y;
    if (y > pointA.y)
        direction = -1.0f;
    else if (y < b->position().y)
        direction = 1.0f;
    object().translate({0, engine().time().frameDelta * 60.0f * speed * direction, 0}, true);
}

}  // namespace sl
