// Starts a fade to another scene: the one way screens change scene behind a full-screen colour.
#pragma once

#include "engine/core/math.h"

#include <string>

namespace sl {

class Fader;

class Initiate {
public:
    // A new overlay object "Fader" that covers the screen in `col`, loads `scene` when fully
    // covered and uncovers the new scene; `damp` is the speed of the approach (the game uses 2).
    // Every call makes its own overlay. Returns it (null when no engine runs).
    static Fader* Fade(const std::string& scene, Color col, float damp);
};

}  // namespace sl
