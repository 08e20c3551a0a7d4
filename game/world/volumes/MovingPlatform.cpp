/*
 * Slides the object along x and z together, turning on z alone when it passes one of two marks.
 */
#include "game/world/volumes/MovingPlatform.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace sl {

void MovingPlatform::describe(Describe<MovingPlatform>& d) {
    d.SL_FIELD(pointB).SL_FIELD(pointA).SL_FIELD(speed).SL_FIELD(direction);
    d.contentRule(&MovingPlatform::contentRules);
}

void MovingPlatform::contentRules(std::vector<std::string>& problems) const {
    if (!pointA) problems.push_back("field 'pointA': the platform has no near end");
    if (!pointB) problems.push_back("field 'pointB': the platform has no far end");
}

void MovingPlatform::update() {
    Object* a = pointA.get();
    Object* b = pointB.get();
    if (!a || !b) {
        // Without both ends it would slide away for ever; it stays where it is instead.
        if (!warned_) log::warnf("MovingPlatform '{}': pointA or pointB is missing; it stays put", object().path());
        warned_ = true;
        return;
    }
    // pointA must have the smaller z. With the marks swapped, at 10 and 0, the platform would move
    // up to z 10 and then reverse there step after step.
    const float z = object().position().z;
    if (z < a->position().z)
        direction = 1.0f;
    else if (z > b->position().z)
        direction = -1.0f;
    const float m = engine().time().frameDelta * 60.0f * direction * speed;
    // Both axes change by the same amount: at speed 1 and a frame of 1/60 s, m is 1, a step of
    // about 1.41 along the diagonal.
    object().translate({-m, 0, m}, true);
}

}  // namespace sl
