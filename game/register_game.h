// Registers every game component class with the class registry, so scene files can name them.
#pragma once

namespace sl {
void registerGameComponents();
}
