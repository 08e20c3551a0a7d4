// The physics module in one include: world and queries, bodies, colliders, the character mover
// and joints.
#pragma once

#include "engine/physics/body.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
