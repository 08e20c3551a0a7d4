// One queued input event, as the platform or an injection delivered it. Private to the input
// service (its queue, its recordings).
#pragma once

#include "engine/input/input.h"

#include <cstdint>

namespace sl {

struct Input::Event {
    enum Type : uint8_t { KeyEv, MouseMove, MouseButtonEv, Wheel, TouchEv, PadButtonEv, PadAxisEv, ReleaseAll };
    Type type = KeyEv;
    uint8_t code = 0;
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 pos{0, 0};
    float value = 0;
};

}  // namespace sl

namespace sl {
struct Input::Recorded {
    uint64_t frame = 0;
    Event event;
};
}  // namespace sl
