// A bot that plays a mission through the touch bridge a finger would use: it accepts the
// objective, turns the look pad toward the nearest enemy still standing, pushes the joystick
// forward and holds fire once close. Used by --autoplay for demos and whole-game checks.
//
// It steers round what stands in the way: each frame it sweeps the player's capsule along a fan
// of headings and walks the free one closest to the enemy, keeping to the side it chose until
// the way ahead is clear. If it still makes no headway for `stallTime` it jumps and sidesteps
// for a moment, so a course piece it did not see never holds it for long.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace sl {

class FPSPlayerController;
class Object;

class Autopilot final : public System {
public:
    // After the interface has routed fingers (the look pad writes 0 when no finger is on it) and
    // before any component reads the controller.
    int priority() const override { return 950; }
    void beginFrame(Engine& engine) override;

    // Installs the bot on `engine` (owned by it from then on).
    static void install(Engine& engine);
    static Autopilot* of(const Engine& engine) { return engine.service<Autopilot>(); }

    float turnGain = 1.5f;      // look-pad pixels per degree of heading error
    float maxTurn = 30.0f;      // pixels per frame
    float stopDistance = 3.0f;  // close enough to stop and fire
    float lookAhead = 1.6f;     // how far the capsule is swept along a heading
    float stallTime = 1.0f;     // seconds without headway before it jumps and sidesteps
    float detourTime = 0.8f;    // how long the sidestep lasts
    float fireRange = 35.0f;    // fires at an enemy in its sights within this distance

    // The longest time, in seconds of game time, the bot pushed on without getting anywhere
    // (closer than 0.25 units a second); the headless demo reports it.
    float longestStall() const { return longestStall_; }

private:
    // The free heading (unit, flat) nearest `want`, or `want` when every one is blocked.
    Vec3 steer(Engine& engine, Object& player, Vec3 want);
    bool blocked(Engine& engine, Object& player, Vec3 dir) const;
    // Nothing solid between the view and the target.
    bool clearShot(Engine& engine, const Object& view, const Object& target) const;
    void trackProgress(Engine& engine, FPSPlayerController& pad, Vec3 at, bool driving);

    bool accepted_ = false;
    int side_ = 0;  // +1 / -1: the side it is going round on; 0: straight
    float checkTime_ = -1, stallStart_ = -1, detourUntil_ = -1, longestStall_ = 0, reloadAt_ = 0;
    Vec3 checkAt_{0}, detourDir_{0};
};

}  // namespace sl
