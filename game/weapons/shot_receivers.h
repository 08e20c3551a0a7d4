// Where a shot's damage goes: the receiver that belongs to the layer of the object hit (13
// enemies, 9 light props, 19 breakable and explosive props), looked for on that object only.
#pragma once

#include "engine/core/math.h"

namespace sl {

class Object;

namespace shot_receivers {

constexpr int kEnemyLayer = 13;
constexpr int kLightPropLayer = 9;
constexpr int kPropLayer = 19;

// Delivers one hit; true when a damage receiver took it.
bool deliver(Object& hit, float damage, Vec3 direction, Vec3 attackerPos);

// The prop half of the table, shared with blasts: an apple on layer 9; on layer 19 the first
// present of a breakable, an explosive and a mine. True when one took the damage.
bool deliverToProp(Object& hit, float damage);

}  // namespace shot_receivers
}  // namespace sl
