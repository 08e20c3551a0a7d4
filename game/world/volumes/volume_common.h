// What the world volumes share: finding the player through the main camera, telling a player
// collider from the rest, and the content rule that a volume needs a trigger to be entered.
#pragma once

#include "engine/core/component.h"

#include <string>
#include <vector>

namespace sl {

class Collider;
class CameraKick;

// The main camera's kick component, through which volumes find the player (null without one).
CameraKick* findCameraKick(const Component& self);
// The player object as the main camera knows it, or null.
Object* findPlayerObject(const Component& self);
// A collider counts as the player when its object carries the "Player" tag.
bool isPlayerCollider(const Collider& c);
// Game time now, in seconds.
float gameNow(const Component& self);
// The volume's object must carry a collider marked as a trigger, or nothing ever enters it.
void requireTrigger(const Component& self, std::vector<std::string>& problems);

}  // namespace sl
