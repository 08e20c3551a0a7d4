// A bot that plays the game through the controls a finger uses: it taps the screens' buttons
// (menu, level list, objective, result screens), and in a mission writes the joystick and look-pad
// values into the touch bridge and presses the HUD's fire, reload, jump and weapon buttons. It
// never moves an object or touches hit points: whatever it achieves, a player could. Used by
// --autoplay for demos, soaks and whole-game checks; the game's rules know nothing of it.
//
// In a mission it picks the enemy it can see (else the nearest one), turns the view onto the
// enemy's chest, walks until it has a clear shot within range, stops and fires short bursts once
// the sights are on. It steers round what stands in the way with a fan of rays along the body,
// and when it still makes no headway for `stallTime` it jumps and sidesteps for a moment. While
// it reloads in an enemy's sight it backs off sideways, out of the line of fire. An empty gun is
// reloaded, a gun without ammunition is swapped for the next one in the rack.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class FPSPlayerController;
class GameLogic;
class Object;
class WeaponBehavior;

class Autopilot final : public System {
public:
    // How one mission went, as the bot saw it end.
    struct MissionResult {
        int mission = 0;  // 1 for the first mission of the run
        int level = 0;
        bool won = false;
        int kills = 0, enemies = 0;
        int coins = 0;       // the balance once the bonus was banked (campaign) or as the screen opened
        int banked = 0;      // what the bonus added
        double seconds = 0;  // game time from the mission scene's start to its result screen
        int frames = 0;
        int shots = 0, hits = 0;
    };

    // After the interface has routed fingers (the look pad writes 0 when no finger is on it) and
    // before any component reads the controller.
    int priority() const override { return 950; }
    void beginFrame(Engine& engine) override;

    // Installs the bot on `engine` (owned by it from then on).
    static Autopilot& install(Engine& engine);
    static Autopilot* of(const Engine& engine) { return engine.service<Autopilot>(); }

    // Campaign: from the main menu through the level list into mission 1, then Next Mission after
    // each win (banking the bonus first) and Replay after a loss, until the last level is won.
    // Otherwise the run ends as soon as the first result screen opens.
    bool campaign = false;
    int attemptsPerLevel = 3;  // campaign: losses of one level before the run gives up
    // Campaign: play this many missions, round the levels again and again, replaying losses
    // (0: once through the levels).
    int missions = 0;
    // Ends the run at the first frame of play, once the objective is accepted (screenshots).
    bool stopWhenPlaying = false;
    // Called when a mission's result is final (campaign: after the bonus was banked).
    std::function<void(Engine&, const MissionResult&)> onResult;

    float maxTurn = 12.0f;       // degrees of view turn per frame
    float engageRange = 30.0f;   // with a clear shot this close it stops walking and fights
    float keepAway = 0.0f;       // backs off from an enemy in sight closer than this
    float lookAhead = 1.6f;      // how far the rays look along a heading
    float stallTime = 1.0f;      // seconds without headway before it jumps and sidesteps
    float detourTime = 0.8f;     // how long the sidestep lasts
    float fireRange = 45.0f;     // fires at an enemy in its sights within this distance
    bool crouchToFight = false;  // kneels while it aims
    float shotPause = 0.05f;     // seconds between single shots beyond the gun's own rate
    // Logs what the bot is doing and why, whenever that changes and twice a second besides: a
    // lost mission can be read back from its log.
    bool trace = false;

    // The longest time, in seconds of game time, the bot pushed on without getting anywhere
    // (closer than 0.25 units a second); the headless demo reports it.
    float longestStall() const { return longestStall_; }
    const std::vector<MissionResult>& results() const { return results_; }
    // The campaign is over: the last level was won, or one was lost too often.
    bool finished() const { return finished_; }

private:
    void playMission(Engine& engine, GameLogic& logic);
    void onScreen(Engine& engine, const std::string& scene);
    void missionStarted(Engine& engine);
    void resultScreen(Engine& engine, bool won);
    // Taps the button bound to `call` (with `arg`, when not 0) if a finger could now; the finger
    // lifts in the next frame. False when there is none to tap.
    bool tap(Engine& engine, std::string_view call, int arg = 0);
    void liftFinger(Engine& engine);

    Object* chooseTarget(Engine& engine, Object* level, const Object& view, const Object& player, bool& visible);
    void manageWeapon(FPSPlayerController& pad, const WeaponBehavior* gun, bool threatened, float now, float range);
    static constexpr float kLongRange = 40.0f, kCloseRange = 6.0f;
    static float worth(const WeaponBehavior& gun, float range);
    // The free heading (unit, flat) nearest `want`, or `want` when every one is blocked.
    Vec3 steer(Engine& engine, Object& player, Vec3 want);
    bool blocked(Engine& engine, const Object& player, Vec3 dir) const;
    // Nothing solid between the view and the point.
    bool clearShot(Engine& engine, const Object& view, const Object& target, Vec3 at) const;
    void trackProgress(Engine& engine, FPSPlayerController& pad, const Object& player, bool driving);
    // The floor ends `reach` beyond the body along `dir` (unit, flat): more than `kSafeDrop`
    // below the feet there, or nothing at all.
    static constexpr float kSafeDrop = 2.2f;
    bool dropAhead(Engine& engine, const Object& player, Vec3 dir, float reach) const;
    // `o` is (part of) the pickup or switch it is walking to.
    bool goal(const Object* o) const;
    void turnView(Engine& engine, FPSPlayerController& pad, const Object& view, float yawErr, float pitchErr) const;
    // Walks to the pickup and takes it; false once it has given up on it.
    bool fetchPickup(Engine& engine, FPSPlayerController& pad, const Object& view, Object& player, Object& pickup,
                     float now);
    // The level's pickups (their usable objects) and mines, gathered twice a second.
    void scanLevel(Object& o);
    // The pickup worth a detour now (ammunition or a gun when running low, first aid when hurt).
    // `dry`: no gun in the rack has a round left, and ammunition farther off is worth the walk;
    // `healOnly`: in a fight, only first aid close by is.
    Object* wantedPickup(const Object& player, const WeaponBehavior* gun, float hitPoints, bool dry,
                         bool healOnly) const;
    static bool feeds(const Object& pickupOwner);
    bool skipped(const Object* o) const;
    // What the bot is about this frame, for the trace.
    void doing(const char* what, const Object* about = nullptr) {
        doing_ = what;
        about_ = about;
    }
    void traceFrame(Engine& engine, GameLogic& logic);
    // The nearest live object of `list` within `within` that was not given up on.
    Object* nearestUnused(const std::vector<ObjectRef>& list, const Object& player, float within) const;
    // Way round walls: a coarse grid searched when the straight way gets no closer.
    static constexpr int kGridCells = 48;
    static constexpr float kGridStep = 2.0f;
    bool passable(Engine& engine, const Object& player, Vec3 from, Vec3 to) const;
    bool planPath(Engine& engine, const Object& player, Vec3 goal);
    Vec3 followPath(Engine& engine, const Object& player, const Object& target, Vec3 want, float now);
    // A mine lies within a body's width of the way from `from` along `dir`.
    bool nearMine(Vec3 from, Vec3 dir, float reach) const;
    // One of `list` stands within `clearance` of the way from `from` along `dir`.
    static bool near(const std::vector<ObjectRef>& list, Vec3 from, Vec3 dir, float reach, float clearance);
    static constexpr float kTreeClearance = 1.6f;

    // Screen flow.
    std::string scene_;
    double sceneSince_ = 0;  // game time the current scene came up
    double nextTapAt_ = 0;
    int finger_ = -1;  // touch id of the tap still down
    Vec2 fingerAt_{0};
    int step_ = 0;  // progress through the current screen's buttons
    int coinsBefore_ = 0;
    bool finished_ = false;
    int attempts_ = 0;
    int levelCount_ = 0;
    std::vector<MissionResult> results_;
    MissionResult current_;
    double missionStart_ = 0;
    int missionFrames_ = 0, shotsAtStart_ = 0, hitsAtStart_ = 0;
    double bonusAt_ = 0;
    int bonusTries_ = 0;

    // Mission play.
    bool accepted_ = false;
    float acceptedAt_ = 0;
    int side_ = 0;  // +1 / -1: the side it is going round on; 0: straight
    int strafe_ = 1;
    float checkTime_ = -1, stallStart_ = -1, detourUntil_ = -1, longestStall_ = 0, reloadAt_ = 0, changeAt_ = 0;
    std::vector<ObjectRef> pickups_, mines_, switches_, trees_, skipped_;
    std::vector<int> cameFrom_, queue_;
    std::vector<Vec3> path_;
    size_t pathStep_ = 0;
    ObjectRef pathTarget_;
    float bestDist_ = 0, closerAt_ = 0, planAt_ = 0, pathUntil_ = 0;
    ObjectRef goingFor_;
    float scanAt_ = 0, goingSince_ = 0, goingForTime_ = 0, unpromptedSince_ = -1;
    bool useDown_ = false;
    float useUpAt_ = -1;
    float strafeFlipAt_ = 0, nextShotAt_ = 0, lastHp_ = 0, hurtAt_ = -10;
    bool aiming_ = false;
    Vec3 checkAt_{0}, detourDir_{0};
    const char* doing_ = "";
    const Object* about_ = nullptr;
    std::string traced_;
    float traceAt_ = 0;
};

}  // namespace sl
