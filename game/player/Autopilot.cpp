#include "game/player/Autopilot.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/script_runner.h"
#include "engine/ui/ui_system.h"
#include "game/enemies/CharacterDamage.h"
#include "game/mission/GameLogic.h"
#include "game/mission/LevelCompleted.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/SmoothMouseLook.h"
#include "game/weapons/Ironsights.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/world/pickups/AmmoPickup.h"
#include "game/world/pickups/HealthPickup.h"
#include "game/world/pickups/WeaponPickup.h"
#include "game/world/props/MineExplosion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sl {

namespace {

constexpr int kFinger = UiSystem::kScriptTouchBase - 1;  // its own id, below the scripts' ones
constexpr float kDegrees = 57.2957795f;
// How long the ad networks keep a full-screen interstitial and a rewarded video up, and a little.
constexpr double kInterstitialSeconds = 6.0;
constexpr double kRewardedSeconds = 12.0;
// A tap on Use: how long the finger stays down, and up before the next one. Both span more
// than one physics step at any frame rate the game runs at.
constexpr float kTapHold = 0.08f;
constexpr float kTapGap = 0.12f;

Vec3 flat(Vec3 v) {
    v.y = 0;
    const float l = length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}

// Signed angle from `a` to `b` about the vertical, degrees, positive to the right.
float headingError(Vec3 a, Vec3 b) {
    const float err = angleBetween(a, b);
    return cross(a, b).y < 0 ? -err : err;
}

float pitchOf(Vec3 dir) {
    const float l = length(dir);
    return l > 1e-5f ? std::asin(clamp(dir.y / l, -1.0f, 1.0f)) * kDegrees : 0.0f;
}

Vec3 turned(Vec3 dir, float degrees) { return angleAxis(degrees, axis::up) * dir; }

// Where a soldier is hit best: the chest, a little above the body's middle.
Vec3 aimPoint(const Object& enemy) { return enemy.position() + axis::up * 0.35f; }

// Standing and not yet dead: a fallen soldier may lie there a moment before its body replaces it.
bool alive(const Object* e) {
    if (!e || e->destroyed() || !e->activeInHierarchy()) return false;
    const CharacterDamage* d = e->getComponent<CharacterDamage>();
    return !d || (!d->dead() && d->hitPoints > 0);
}

}  // namespace

Autopilot& Autopilot::install(Engine& engine) {
    auto bot = std::make_shared<Autopilot>();
    // Room for a level's pickups, switches and mines, so a mission frame allocates nothing.
    for (auto* list : {&bot->pickups_, &bot->mines_, &bot->switches_, &bot->skipped_}) list->reserve(64);
    bot->trees_.reserve(128);
    bot->cameFrom_.reserve(size_t(kGridCells * kGridCells));
    bot->queue_.reserve(size_t(kGridCells * kGridCells));
    bot->path_.reserve(size_t(kGridCells * kGridCells));
    engine.setService<Autopilot>(bot);
    engine.addSystem(bot.get());
    log::info("autopilot: on");
    return *bot;
}

// ------------------------------------------------------------------ fingers on the screens

bool Autopilot::tap(Engine& engine, std::string_view call, int arg) {
    UiSystem* ui = UiSystem::of(engine);
    if (!ui || finger_ >= 0) return false;
    std::vector<Value> args;
    if (arg != 0) args.emplace_back(arg);
    Button* b = pressableButton(engine, call, args, nullptr);
    if (!b) return false;
    const Rect& r = b->screenRect();
    fingerAt_ = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    finger_ = kFinger;
    ui->injectTouch(finger_, TouchPhase::Began, fingerAt_);
    log::infof("autopilot: tapped '{}' for {}", b->object().path(), call);
    return true;
}

void Autopilot::liftFinger(Engine& engine) {
    if (finger_ < 0) return;
    if (UiSystem* ui = UiSystem::of(engine)) ui->injectTouch(finger_, TouchPhase::Ended, fingerAt_);
    finger_ = -1;
}

void Autopilot::missionStarted(Engine& engine) {
    missionStart_ = engine.time().time;
    missionFrames_ = 0;
    shotsAtStart_ = WeaponBehavior::runTally.shots;
    hitsAtStart_ = WeaponBehavior::runTally.hits;
    accepted_ = false;
    checkTime_ = -1;
    stallStart_ = detourUntil_ = -1;
    reloadAt_ = changeAt_ = strafeFlipAt_ = nextShotAt_ = 0;
    aiming_ = false;
    pickups_.clear();
    mines_.clear();
    switches_.clear();
    trees_.clear();
    skipped_.clear();
    path_.clear();
    pathTarget_ = nullptr;
    bestDist_ = std::numeric_limits<float>::max();
    closerAt_ = planAt_ = pathUntil_ = 0;
    goingFor_ = nullptr;
    scanAt_ = 0;
    useDown_ = false;
    useUpAt_ = -1;
    lastHp_ = 0;
    hurtAt_ = -10;
    side_ = 0;
}

void Autopilot::resultScreen(Engine& engine, bool won) {
    const GameLogic::Tally t = GameLogic::lastTally;
    current_ = {};
    current_.mission = int(results_.size()) + 1;
    current_.level = t.level;
    current_.won = won;
    current_.kills = t.kills;
    current_.enemies = t.enemies;
    current_.seconds = engine.time().time - missionStart_;
    current_.frames = missionFrames_;
    current_.shots = WeaponBehavior::runTally.shots - shotsAtStart_;
    current_.hits = WeaponBehavior::runTally.hits - hitsAtStart_;
    current_.coins = coinsBefore_ = store().getInt("coins");
    step_ = 0;
}

void Autopilot::onScreen(Engine& engine, const std::string& scene) {
    const double now = engine.time().realTime;
    if (now < nextTapAt_ || finger_ >= 0) return;
    // A popup (a locked level's "Sorry", a bonus without a video) is answered first.
    if (tap(engine, "PopUpManager.OKPressed")) {
        nextTapAt_ = now + 0.5;
        return;
    }
    // A button that leaves the screen is tapped once; the fade takes its time.
    auto tapped = [&](std::string_view call, int arg = 0, double wait = 3.0) {
        if (!tap(engine, call, arg)) return false;
        nextTapAt_ = now + wait;
        return true;
    };
    if (scene == "MainMenu") {
        tapped("MainMenuUIManager.PlayPressed");
    } else if (scene == "SelectLevel") {
        const int level = campaign ? 1 : std::max(1, store().getInt("levelSelected"));
        tapped("SelectLevel.LevelSelected", level);
    } else if (scene == "LevelCompleted" || scene == "LevelFailed") {
        const bool won = scene == "LevelCompleted";
        const std::string screen = won ? "LevelCompleted." : "LevelFailed.";
        if (step_ == 0) {
            // The bonus: its video plays full screen and grants the mission's coins at its end.
            // The screen's own interstitial comes first and must have closed.
            if (!campaign || !won) {
                step_ = 2;
            } else if (now - sceneSince_ >= kInterstitialSeconds && tapped(screen + "bonusVideoClicked", 0, 0.5)) {
                step_ = 1;
                bonusAt_ = now;
                ++bonusTries_;
            } else if (now - sceneSince_ > 30.0) {
                step_ = 2;  // no bonus button came up
            }
            return;
        }
        if (step_ == 1) {
            if (store().getInt("coins") != coinsBefore_) {
                step_ = 2;
            } else if (now - bonusAt_ > kRewardedSeconds) {
                // No video then ("Sorry" was answered above) or it was cut short: ask again.
                step_ = bonusTries_ < 3 ? 0 : 2;
                return;
            } else {
                return;
            }
        }
        if (step_ == 2) {
            current_.coins = store().getInt("coins");
            current_.banked = current_.coins - coinsBefore_;
            results_.push_back(current_);
            if (onResult) onResult(engine, current_);
            step_ = 3;
            if (!campaign) {
                finished_ = true;
                engine.requestQuit(0);
                return;
            }
            attempts_ = won ? 0 : attempts_ + 1;
            const bool lastLevel = won && current_.level >= levelCount_;
            const bool done =
                missions > 0 ? int(results_.size()) >= missions : lastLevel || attempts_ >= attemptsPerLevel;
            if (done) {
                finished_ = true;
                engine.requestQuit(0);
                return;
            }
            // A long run goes round again: back to the main menu and into the first level.
            step_ = lastLevel ? 4 : 3;
        }
        if (step_ == 3) tapped(screen + (won ? "nextMissionClicked" : "replayClicked"));
        if (step_ == 4) tapped(screen + "mainMenuClicked");
    }
}

void Autopilot::beginFrame(Engine& engine) {
    liftFinger(engine);
    const std::string& scene = engine.activeScene().name();
    if (scene != scene_) {
        scene_ = scene;
        sceneSince_ = engine.time().realTime;
        nextTapAt_ = sceneSince_ + 0.3;
        step_ = 0;
        bonusTries_ = 0;
        if (scene == "MainGame") missionStarted(engine);
        if (scene == "LevelCompleted" || scene == "LevelFailed") {
            resultScreen(engine, scene == "LevelCompleted");
            // A single mission ends here: the result is all it was run for.
            if (!campaign) onScreen(engine, scene);
        }
    }
    GameLogic* logic = GameLogic::instance.get();
    if (logic && scene == "MainGame") {
        if (levelCount_ <= 0) {
            // The missions, without the test area that sits among the levels (read once: it
            // looks into the scene's file).
            const int missionsInScene = LevelCompleted::levelCount();
            levelCount_ = missionsInScene > 0 ? missionsInScene : int(logic->levels.size());
        }
        ++missionFrames_;
        doing("");
        playMission(engine, *logic);
        if (trace) traceFrame(engine, *logic);
        return;
    }
    if (!finished_) onScreen(engine, scene);
}

// ------------------------------------------------------------------ in a mission

bool Autopilot::blocked(Engine& engine, const Object& player, Vec3 dir) const {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    auto* walker = player.getComponent<FPSRigidBodyWalker>();
    if (!physics || !walker) return false;
    const float h = walker->capsule ? walker->capsule->height : 2.0f;
    const float r = walker->capsule ? walker->capsule->radius : 0.5f;
    const Vec3 at = player.position();
    const Vec3 side = cross(axis::up, dir) * (r * 0.9f);
    const LayerMask mask = walker->clipMask ? LayerMask(walker->clipMask) : kAllLayers;
    if (nearMine(at, dir, lookAhead + r)) return true;
    // A tree's branches hang far wider than its trunk: a player walks round them, not through.
    if (near(trees_, at, dir, lookAhead + r, kTreeClearance)) return true;
    if (dropAhead(engine, player, dir, lookAhead * 0.5f)) return true;
    // Rays along the body's edges and middle, at the knees and at the head: cheap, and they
    // allocate nothing, unlike a swept shape.
    for (const float y : {-h * 0.5f + 0.3f, h * 0.5f - 0.15f}) {
        for (const float s : {-1.0f, 0.0f, 1.0f}) {
            const Vec3 from = at + axis::up * y + side * s;
            auto hit = physics->raycast(from, dir, lookAhead + r, mask, QueryTriggers::Ignore);
            // Other bodies (the enemies, loose props) move or get shot; walls and course pieces do
            // not. The pickup it walks to is no wall either.
            if (hit && !hit->body && !goal(hit->object)) return true;
        }
    }
    return false;
}

bool Autopilot::goal(const Object* o) const {
    const Object* fetching = goingFor_.get();
    for (; o && fetching; o = o->parent())
        if (o == fetching) return true;
    return false;
}

bool Autopilot::dropAhead(Engine& engine, const Object& player, Vec3 dir, float reach) const {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    const auto* walker = player.getComponent<FPSRigidBodyWalker>();
    if (!physics || !walker) return false;
    const float h = walker->capsule ? walker->capsule->height : 2.0f;
    const float r = walker->capsule ? walker->capsule->radius : 0.5f;
    const LayerMask mask = walker->clipMask ? LayerMask(walker->clipMask) : kAllLayers;
    // Straight down from a step ahead, at the body's middle: a floor within a safe fall below
    // the feet, or the edge of a roof, a bridge or a gorge.
    const Vec3 probe = player.position() + dir * (r + reach);
    return !physics->raycast(probe, -axis::up, h * 0.5f + kSafeDrop, mask, QueryTriggers::Ignore);
}

Vec3 Autopilot::steer(Engine& engine, Object& player, Vec3 want) {
    if (!blocked(engine, player, want)) {
        side_ = 0;
        return want;
    }
    // Keep to the side already chosen, so it does not dither in front of the obstacle.
    const int first = side_ != 0 ? side_ : 1;
    for (float a = 20; a <= 160; a += 20) {
        for (int s : {first, -first}) {
            const Vec3 d = turned(want, a * float(s));
            if (!blocked(engine, player, d)) {
                side_ = s;
                return d;
            }
        }
    }
    return want;
}

bool Autopilot::clearShot(Engine& engine, const Object& view, const Object& target, Vec3 at) const {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    if (!physics) return false;
    auto hit = physics->linecast(view.position(), at, kAllLayers, QueryTriggers::Ignore);
    if (!hit) return true;
    for (const Object* o = hit->object; o; o = o->parent())
        if (o == &target) return true;
    // The player's own body may be in the way of a ray cast from inside it.
    return hit->body && hit->object && hit->object->layer() == 11;
}

void Autopilot::trackProgress(Engine& engine, FPSPlayerController& pad, const Object& player, bool driving) {
    const float now = static_cast<float>(engine.time().time);
    const Vec3 at = player.position();
    if (!driving || checkTime_ < 0) {
        checkTime_ = now;
        checkAt_ = at;
        stallStart_ = -1;
        return;
    }
    if (now - checkTime_ < 0.5f) return;
    const float moved = length(Vec3{at.x - checkAt_.x, 0, at.z - checkAt_.z});
    const bool headway = moved > 0.25f * (now - checkTime_);
    checkTime_ = now;
    checkAt_ = at;
    if (headway) {
        stallStart_ = -1;
        return;
    }
    if (stallStart_ < 0) stallStart_ = now - 0.5f;
    longestStall_ = std::max(longestStall_, now - stallStart_);
    if (now - stallStart_ >= stallTime && detourUntil_ < now) {
        // Something the rays missed holds it: hop and sidestep, then try again; never towards
        // an edge, and no hop where a drop is near.
        stallStart_ = -1;
        const Object* view = engine.findWithTag("MainCamera");
        const Vec3 right = flat(view ? view->right() : player.right());
        const Vec3 ahead = flat(view ? view->forward() : player.forward());
        int side = side_ != 0 ? -side_ : 1;
        if (dropAhead(engine, player, right * float(side), detourTime)) side = -side;
        if (dropAhead(engine, player, right * float(side), detourTime)) return;
        side_ = side;
        detourDir_ = Vec3(float(side_), 0, 0);
        detourUntil_ = now + detourTime;
        if (!dropAhead(engine, player, ahead, 1.0f) && !dropAhead(engine, player, -right * float(side), 0.5f))
            pad.JumpButtonPressed();
    }
}

void Autopilot::turnView(Engine& engine, FPSPlayerController& pad, const Object& view, float yawErr,
                         float pitchErr) const {
    // Degrees the view turns for one look-pad pixel this frame: the controller scales the pad by
    // the frame time, the look by its sensitivity, which aiming lowers.
    const SmoothMouseLook* look = view.getComponentInParent<SmoothMouseLook>();
    const float frameTime = std::max(float(engine.time().deltaTime()), 1e-4f);
    const float perPixel = (look && look->sensitivityAmt > 1e-3f ? look->sensitivityAmt : 1.0f) * 4.0f * frameTime;
    pad.xLook = clamp(yawErr, -maxTurn, maxTurn) / perPixel;
    pad.yLook = clamp(pitchErr, -maxTurn, maxTurn) / perPixel;
}

bool Autopilot::fetchPickup(Engine& engine, FPSPlayerController& pad, const Object& view, Object& player,
                            Object& pickup, float now) {
    if (goingFor_.get() != &pickup) {
        // One at a time: a detour given up for another is not taken again.
        if (Object* before = goingFor_.get(); before && !before->destroyed()) skipped_.emplace_back(before);
        goingFor_ = &pickup;
        goingSince_ = now;
        unpromptedSince_ = -1;
        // Time to walk there at a jog and round a wall or two, and to take it.
        goingForTime_ = 6.0f + distance(pickup.position(), player.position()) / 3.0f;
    }
    if (now - goingSince_ > goingForTime_) {
        // It could not be reached or would not be taken: leave it be.
        doing("give up on", &pickup);
        skipped_.emplace_back(&pickup);
        goingFor_ = nullptr;
        return false;
    }
    pad.fireHold = false;
    pad.xValue = 0;
    const Vec3 rel = pickup.position() - player.position();
    const Vec3 fwd = flat(view.forward());
    if (length(Vec3{rel.x, 0, rel.z}) > 1.2f) {
        doing("walk to", &pickup);
        const Vec3 go = steer(engine, player, followPath(engine, player, pickup, flat(rel), now));
        const float yawErr = headingError(fwd, go);
        turnView(engine, pad, view, yawErr, -pitchOf(view.forward()));
        pad.yValue = std::abs(yawErr) < 25.0f ? 1.0f : 0.2f;
        trackProgress(engine, pad, player, true);
        return true;
    }
    // Close enough: stand, look at it and tap Use once the HUD's prompt names it, as a player
    // does. The use ray reads the button on the physics step, and only a fresh press counts:
    // the finger must lift between taps, or every tap after the first is lost.
    doing("use", &pickup);
    const Vec3 sight = pickup.position() - view.position();
    const float yawErr = headingError(fwd, flat(sight));
    const float pitchErr = pitchOf(sight) - pitchOf(view.forward());
    turnView(engine, pad, view, yawErr, pitchErr);
    pad.yValue = 0;
    trackProgress(engine, pad, player, false);
    const auto* fps = player.getComponent<FPSPlayer>();
    const bool prompted = fps && fps->useTarget.get() == &pickup;
    if (!prompted && angleBetween(view.forward(), sight) < 8.0f) {
        // On it and still no prompt: it lies under the feet or just out of reach. Step back
        // from one too close to look down at, step in towards one too far; one that never
        // offers itself is left be.
        const float across = length(Vec3{rel.x, 0, rel.z});
        pad.yValue = across < 0.7f ? -0.4f : 0.3f;
        if (unpromptedSince_ < 0) unpromptedSince_ = now;
        if (now - unpromptedSince_ > 2.5f) {
            doing("give up on", &pickup);
            skipped_.emplace_back(&pickup);
            goingFor_ = nullptr;
            unpromptedSince_ = -1;
            return false;
        }
    } else {
        unpromptedSince_ = -1;
    }
    if (prompted && !useDown_ && now >= useUpAt_ + kTapGap) {
        pad.OnPointerDownActionButton();
        useDown_ = true;
        useUpAt_ = now + kTapHold;
        // A pickup goes when taken; a switch stays, and one use is what it asks.
        if (!pickup.getComponent<Pickup>() && !pickup.getComponentInParent<Pickup>()) skipped_.emplace_back(&pickup);
    }
    return true;
}

void Autopilot::traceFrame(Engine& engine, GameLogic& logic) {
    const float now = static_cast<float>(engine.time().time);
    std::string what = doing_;
    if (about_) what += std::string(" ") + about_->path();
    if (what == traced_ && now < traceAt_) return;
    traced_ = what;
    traceAt_ = now + 0.5f;
    const Object* player = logic.player.get();
    const auto* fps = player ? player->getComponent<FPSPlayer>() : nullptr;
    const WeaponBehavior* gun = fps ? fps->WeaponBehaviorComponent.get() : nullptr;
    const Vec3 at = player ? player->position() : Vec3(0);
    const float away = about_ && player ? distance(about_->position(), at) : 0.0f;
    log::infof("autopilot: t={:.2f} {} d={:.1f} at=({:.1f}, {:.1f}, {:.1f}) hp={:.0f} gun={} {}+{}{} use={}",
               now - float(missionStart_), what, away, at.x, at.y, at.z, fps ? fps->hitPoints : 0.0f,
               gun ? gun->object().name() : "-", gun ? gun->bulletsLeft : 0, gun ? gun->ammo : 0,
               gun && gun->IronsightsComponent && gun->IronsightsComponent->reloading ? " reloading" : "",
               fps && fps->useTarget ? fps->useTarget->path() : "-");
    if (std::string_view(doing_) == "idle") {
        const int levelNo = logic.selectedLevel();
        Object* level =
            levelNo >= 1 && levelNo <= int(logic.levels.size()) ? logic.levels[size_t(levelNo - 1)].get() : nullptr;
        if (Object* enemies = level ? level->findChild("Enemies") : nullptr)
            for (Object* e : enemies->children()) {
                const CharacterDamage* d = e->getComponent<CharacterDamage>();
                log::infof("autopilot:   {} active={} destroyed={} dead={} hp={:.0f} at=({:.1f}, {:.1f}, {:.1f})",
                           e->name(), e->activeInHierarchy(), e->destroyed(), d && d->dead(), d ? d->hitPoints : -1.0f,
                           e->position().x, e->position().y, e->position().z);
            }
    }
}

bool Autopilot::passable(Engine& engine, const Object& player, Vec3 from, Vec3 to) const {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    const auto* walker = player.getComponent<FPSRigidBodyWalker>();
    if (!physics || !walker) return true;
    const float h = walker->capsule ? walker->capsule->height : 2.0f;
    const LayerMask mask = walker->clipMask ? LayerMask(walker->clipMask) : kAllLayers;
    Vec3 d = to - from;
    const float len = length(d);
    if (len < 1e-4f) return true;
    d = d / len;
    for (const float y : {-h * 0.5f + 0.4f, h * 0.5f - 0.2f}) {
        auto hit = physics->raycast(from + axis::up * y, d, len, mask, QueryTriggers::Ignore);
        if (hit && !hit->body && !goal(hit->object)) return false;
    }
    // A floor to stand on there: the way runs over a plank, not through the air beside it.
    if (!physics->raycast(to, -axis::up, h * 0.5f + kSafeDrop, mask, QueryTriggers::Ignore)) return false;
    return !nearMine(from, d, len);
}

// A breadth-first search over a coarse grid round the player and the target, its steps checked
// with rays as they are reached: the way out of a room whose wall stands between the two.
bool Autopilot::planPath(Engine& engine, const Object& player, Vec3 goal) {
    path_.clear();
    pathStep_ = 0;
    const Vec3 start = player.position();
    const Vec3 centre = (start + goal) * 0.5f;
    const float half = kGridCells * kGridStep * 0.5f;
    auto cellOf = [&](Vec3 p) {
        const int x = int(std::floor((p.x - centre.x + half) / kGridStep));
        const int z = int(std::floor((p.z - centre.z + half) / kGridStep));
        return x < 0 || z < 0 || x >= kGridCells || z >= kGridCells ? -1 : z * kGridCells + x;
    };
    auto middle = [&](int c) {
        return Vec3(centre.x - half + (float(c % kGridCells) + 0.5f) * kGridStep, start.y,
                    centre.z - half + (float(c / kGridCells) + 0.5f) * kGridStep);
    };
    const int from = cellOf(start), to = cellOf(goal);
    if (from < 0 || to < 0) return false;
    cameFrom_.assign(size_t(kGridCells * kGridCells), -1);
    queue_.clear();
    queue_.push_back(from);
    cameFrom_[size_t(from)] = from;
    for (size_t head = 0; head < queue_.size() && cameFrom_[size_t(to)] < 0; ++head) {
        const int c = queue_[head];
        const int cx = c % kGridCells, cz = c / kGridCells;
        for (const auto& [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = cx + dx, nz = cz + dz;
            if (nx < 0 || nz < 0 || nx >= kGridCells || nz >= kGridCells) continue;
            const int n = nz * kGridCells + nx;
            if (cameFrom_[size_t(n)] >= 0) continue;
            if (!passable(engine, player, c == from ? start : middle(c), middle(n))) continue;
            cameFrom_[size_t(n)] = c;
            queue_.push_back(n);
        }
    }
    if (cameFrom_[size_t(to)] < 0) return false;
    for (int c = to; c != from; c = cameFrom_[size_t(c)]) path_.push_back(middle(c));
    std::reverse(path_.begin(), path_.end());
    return true;
}

Vec3 Autopilot::followPath(Engine& engine, const Object& player, const Object& target, Vec3 want, float now) {
    // Getting no closer for a while: the straight way is shut, so plan one round.
    const float d = distance(player.position(), target.position());
    if (d < bestDist_ - 1.0f || &target != pathTarget_.get()) {
        bestDist_ = d;
        closerAt_ = now;
        if (&target != pathTarget_.get()) path_.clear();
        pathTarget_ = const_cast<Object*>(&target);
    }
    // Getting no closer for a while, or a wall or an edge straight ahead: plan a way round.
    const bool shut = path_.empty() && now > planAt_ && (now - closerAt_ > 3.0f || blocked(engine, player, want));
    if (shut) {
        planAt_ = now + 4.0f;
        if (planPath(engine, player, target.position())) pathUntil_ = now + 12.0f;
        closerAt_ = now;
    }
    if (path_.empty() || now > pathUntil_) {
        path_.clear();
        return want;
    }
    while (pathStep_ < path_.size() &&
           length(Vec3{path_[pathStep_].x - player.position().x, 0, path_[pathStep_].z - player.position().z}) < 1.0f)
        ++pathStep_;
    if (pathStep_ >= path_.size()) {
        path_.clear();
        return want;
    }
    const Vec3 next = flat(path_[pathStep_] - player.position());
    return length(next) > 0 ? next : want;
}

void Autopilot::scanLevel(Object& o) {
    if (!o.activeInHierarchy()) return;
    if (o.compareTag("Usable")) {
        if (o.getComponent<Pickup>() || o.getComponentInParent<Pickup>())
            pickups_.emplace_back(&o);
        else
            switches_.emplace_back(&o);
    }
    if (o.getComponent<MineExplosion>()) mines_.emplace_back(&o);
    if (o.parent() && o.parent()->name() == "Trees" && o.getComponent<BoxCollider>()) trees_.emplace_back(&o);
    for (Object* c : o.children()) scanLevel(*c);
}

bool Autopilot::near(const std::vector<ObjectRef>& list, Vec3 from, Vec3 dir, float reach, float clearance) {
    for (const ObjectRef& ref : list) {
        const Object* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        Vec3 rel = o->position() - from;
        rel.y = 0;
        const float along = clamp(dot(rel, dir), 0.0f, reach);
        if (length(rel - dir * along) < clearance) return true;
    }
    return false;
}

bool Autopilot::nearMine(Vec3 from, Vec3 dir, float reach) const { return near(mines_, from, dir, reach, 1.4f); }

bool Autopilot::skipped(const Object* o) const {
    for (const ObjectRef& s : skipped_)
        if (s.get() == o) return true;
    return false;
}

Object* Autopilot::nearestUnused(const std::vector<ObjectRef>& list, const Object& player, float within) const {
    Object* best = nullptr;
    for (const ObjectRef& ref : list) {
        Object* o = ref.get();
        if (!o || o->destroyed() || !o->activeInHierarchy() || skipped(o)) continue;
        const float d = distance(o->position(), player.position());
        if (d < within) within = d, best = o;
    }
    return best;
}

// Ammunition for a gun in hand with room for it, or a gun: what taking the pickup would add.
bool Autopilot::feeds(const Object& owner) {
    auto gunOf = [](const ObjectRef& ref) {
        const Object* o = ref.get();
        return o ? o->getComponent<WeaponBehavior>() : nullptr;
    };
    if (const auto* ammo = owner.getComponent<AmmoPickup>()) {
        const WeaponBehavior* w = gunOf(ammo->weaponObj);
        return w && w->haveWeapon && w->ammo < w->maxAmmo;
    }
    if (const auto* weapon = owner.getComponent<WeaponPickup>()) {
        const WeaponBehavior* w = gunOf(weapon->weaponObj);
        return w && (!w->haveWeapon || (weapon->removeOnUse && w->isGun() && w->ammo < w->maxAmmo));
    }
    return false;
}

Object* Autopilot::wantedPickup(const Object& player, const WeaponBehavior* gun, float hitPoints, bool dry,
                                bool healOnly) const {
    const bool lowOnAmmo = !healOnly && (dry || !gun || gun->unarmed ||
                                         gun->ammo + gun->bulletsLeft < 2 * std::max(gun->bulletsPerClip, 1));
    const bool hurt = hitPoints < 75.0f && !dry;
    Object* best = nullptr;
    // Farther ones are not worth the walk while it can still shoot, nor under fire.
    float bestDist = dry ? 60.0f : healOnly ? 12.0f : 16.0f;
    for (const ObjectRef& ref : pickups_) {
        Object* o = ref.get();
        if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
        if (skipped(o)) continue;
        const Object* owner = o->getComponent<Pickup>() ? o : o->parent();
        const bool useful = owner && ((hurt && owner->getComponent<HealthPickup>()) || (lowOnAmmo && feeds(*owner)));
        if (!useful) continue;
        const float d = distance(o->position(), player.position());
        if (d < bestDist) bestDist = d, best = o;
    }
    return best;
}

Object* Autopilot::chooseTarget(Engine& engine, Object* level, const Object& view, const Object& player,
                                bool& visible) {
    visible = false;
    Object* enemies = level ? level->findChild("Enemies") : nullptr;
    if (!enemies) return nullptr;
    Object* nearest = nullptr;
    Object* seen = nullptr;
    float nearestDist = std::numeric_limits<float>::max(), seenScore = nearestDist;
    const Vec3 fwd = view.forward();
    Object* hidden = nullptr;
    float hiddenDist = nearestDist;
    for (Object* e : enemies->children()) {
        if (!e->activeInHierarchy() && !e->destroyed()) {
            // An ambush not sprung yet: its soldiers wait, hidden, where they will appear.
            const CharacterDamage* d = e->getComponent<CharacterDamage>();
            const float dist = distance(e->position(), player.position());
            if ((!d || !d->dead()) && dist < hiddenDist) hiddenDist = dist, hidden = e;
            continue;
        }
        if (!alive(e)) continue;
        const float d = distance(e->position(), player.position());
        if (d < nearestDist) nearestDist = d, nearest = e;
        if (d > fireRange) continue;
        // Among those in sight, the one the view is already nearest to, then the closest.
        const float score = d + 0.2f * angleBetween(fwd, aimPoint(*e) - view.position());
        if (score < seenScore && clearShot(engine, view, *e, aimPoint(*e))) seenScore = score, seen = e;
    }
    visible = seen != nullptr;
    return seen ? seen : nearest ? nearest : hidden;
}

// What a gun is worth in a fight `range` away, as a careful player would choose: the sniper
// rifle's single heavy shot for the far ones, the shotgun's spray close in, otherwise the gun that
// puts out the most damage in spaced, aimed shots that land. 0: not a gun, or nothing to fire.
float Autopilot::worth(const WeaponBehavior& w, float range) {
    if (!w.haveWeapon || !w.isGun() || w.bulletsLeft + w.ammo <= 0) return 0;
    if (w.damage >= 100) return range > kLongRange ? 1000.0f : 1.0f;
    if (w.projectileCount > 1) return range < kCloseRange ? 900.0f : 2.0f;
    // Through the sights the spread is a third; a chest is about 0.6 wide and tall.
    const float scatter = w.shotSpread / 3.0f * std::max(range, 1.0f);
    const float lands = std::min(1.0f, 0.3f / std::max(scatter, 1e-4f));
    return float(w.damage) / (w.fireRate + 0.05f) * lands * lands;
}

void Autopilot::manageWeapon(FPSPlayerController& pad, const WeaponBehavior* gun, bool threatened, float now,
                             float range) {
    if (!accepted_ || now < acceptedAt_ + 3.0f || now < changeAt_) return;
    const PlayerWeapons* rack = gun ? gun->PlayerWeaponsComponent.get() : nullptr;
    if (rack && rack->switching) return;
    const Ironsights* iron = gun ? gun->IronsightsComponent.get() : nullptr;
    const bool reloading = iron && iron->reloading;
    // Empty hands, or a gun with nothing left to load: the next weapon in the rack.
    if (!gun || gun->unarmed || (gun->bulletsLeft <= 0 && gun->ammo <= 0)) {
        pad.ChangeWeaponPressed();
        changeAt_ = now + 1.5f;
        return;
    }
    // A better gun for this range in the rack: change while nobody is in sight, or at once when
    // the one in hand is plainly wrong for it (the sniper rifle close in).
    if (rack && !reloading) {
        int best = -1;
        float bestWorth = worth(*gun, range);
        const float mine = bestWorth;
        for (int i = 0; i <= rack->lastSlot(); ++i)
            if (const WeaponBehavior* w = rack->weaponAt(i); w && w != gun && worth(*w, range) > bestWorth * 1.3f)
                best = i, bestWorth = worth(*w, range);
        if (best >= 0 && (!threatened || mine <= 2.0f)) {
            pad.ChangeWeaponPressed();
            changeAt_ = now + 1.0f;
            return;
        }
    }
    if (reloading || now < reloadAt_) return;
    // Reload an empty magazine at once, a half-empty one while nobody is in sight.
    if (gun->ammo > 0 && (gun->bulletsLeft <= 0 || (!threatened && gun->bulletsLeft * 2 < gun->bulletsPerClip))) {
        pad.ReloadButtonPressed();
        reloadAt_ = now + 3.0f;  // the reload takes its time; ask again only if it did not take
    }
}

void Autopilot::playMission(Engine& engine, GameLogic& logic) {
    auto* pad = logic.object().getComponent<FPSPlayerController>();
    Object* player = logic.player.get();
    if (!pad || !player) return;
    const float now = static_cast<float>(engine.time().time);
    // The objective panel's Accept button also readies the first weapon: tap it as a finger does.
    if (logic.TypeWriterPanel && logic.TypeWriterPanel->activeInHierarchy()) {
        doing("objective");
        pad->xValue = pad->yValue = pad->xLook = pad->yLook = 0;
        if (engine.time().realTime >= nextTapAt_ && tap(engine, "GameLogic.AcceptBtn")) {
            nextTapAt_ = engine.time().realTime + 0.5;
            accepted_ = true;
            acceptedAt_ = now;
        }
        return;
    }
    if (!accepted_) accepted_ = true, acceptedAt_ = now;
    if (stopWhenPlaying && !finished_) {
        // This frame is the first one with the playing HUD up: it is drawn, then the run ends.
        finished_ = true;
        engine.requestQuit(0);
    }
    // The extra-time offer waits for an answer for ever; a bot must reach an outcome, so it
    // declines and the mission ends as lost.
    if (logic.ExtrapopUp && logic.ExtrapopUp->activeInHierarchy()) {
        doing("decline extra time");
        pad->fireHold = false;
        if (engine.time().realTime >= nextTapAt_ && tap(engine, "GameLogic.No"))
            nextTapAt_ = engine.time().realTime + 0.5;
        return;
    }
    Object* view = engine.findWithTag("MainCamera");
    const int levelNo = logic.selectedLevel();
    Object* level =
        levelNo >= 1 && levelNo <= int(logic.levels.size()) ? logic.levels[size_t(levelNo - 1)].get() : nullptr;
    auto* fps = player->getComponent<FPSPlayer>();
    const WeaponBehavior* gun = fps ? fps->WeaponBehaviorComponent.get() : nullptr;
    bool visible = false;
    Object* target = view ? chooseTarget(engine, level, *view, *player, visible) : nullptr;
    // How far the fight to come is, for the choice of gun.
    const float range = target ? distance(target->position(), player->position()) : 20.0f;
    // Use is a tap: the finger stays down long enough for a physics step to see it.
    if (useDown_ && now >= useUpAt_) {
        pad->OnPointerUpActionButton();
        useDown_ = false;
    }
    if (level && now >= scanAt_) {
        pickups_.clear();
        mines_.clear();
        switches_.clear();
        trees_.clear();
        scanLevel(*level);
        scanAt_ = now + 0.5f;
    }
    // With nobody in sight, ammunition or first aid close by is worth the detour; with nothing
    // left to shoot, ammunition anywhere is, whoever is watching.
    bool dry = !gun || worth(*gun, range) <= 0;
    if (const PlayerWeapons* rack = gun ? gun->PlayerWeaponsComponent.get() : nullptr; rack && dry)
        for (int i = 0; i <= rack->lastSlot(); ++i)
            if (const WeaponBehavior* w = rack->weaponAt(i); w && worth(*w, range) > 0) dry = false;
    // Badly hurt, first aid a few steps off comes before the fight, as does one already on the way.
    const float hp = fps ? fps->hitPoints : 100.0f;
    const bool urgent = hp < 50.0f || (goingFor_ && hp < 75.0f);
    if (view && (!visible || dry || urgent))
        if (Object* pickup = wantedPickup(*player, gun, hp, dry, visible && !dry))
            if (fetchPickup(engine, *pad, *view, *player, *pickup, now)) {
                manageWeapon(*pad, gun, false, now, range);
                return;
            }
    if (!view || !target) {
        doing("idle");
        pad->xValue = pad->yValue = pad->xLook = pad->yLook = 0;
        pad->fireHold = false;
        trackProgress(engine, *pad, *player, false);
        manageWeapon(*pad, gun, false, now, range);
        return;
    }

    // Only hidden soldiers are left: some ambushes wait for a radio or a switch to be used, the
    // others for the player to walk in, on the way to where the soldiers wait.
    if (!target->activeInHierarchy())
        if (Object* device = nearestUnused(switches_, *player, std::numeric_limits<float>::max()))
            if (fetchPickup(engine, *pad, *view, *player, *device, now)) {
                manageWeapon(*pad, gun, false, now, range);
                return;
            }
    const Vec3 aimAt = aimPoint(*target);
    const Vec3 to = target->position() - player->position();
    const Vec3 sight = aimAt - view->position();
    const float flatDist = length(Vec3{to.x, 0, to.z});
    const Vec3 fwd3 = view->forward();
    const Vec3 fwd = flat(fwd3);
    const Vec3 want = flat(to);
    const Ironsights* iron = gun ? gun->IronsightsComponent.get() : nullptr;
    const bool reloading = iron && iron->reloading;
    if (fps && fps->hitPoints < lastHp_) hurtAt_ = now;
    lastHp_ = fps ? fps->hitPoints : 0.0f;
    // In range with a clear shot, or shot at from farther off: it stands and fights.
    const bool fighting = visible && (flatDist < engageRange || (now - hurtAt_ < 3.0f && flatDist < fireRange));

    // Walk on until there is a clear shot in range; while reloading in sight, step aside.
    Vec3 go = want;
    float forward = 0, sideways = 0;
    doing(fighting ? "fight" : visible ? "close in on" : target->activeInHierarchy() ? "hunt" : "spring", target);
    if (now < detourUntil_) {
        doing("sidestep", target);
        sideways = detourDir_.x;
        forward = 0.3f;
    } else if (fighting && reloading) {
        doing("dodge while reloading", target);
        if (now > strafeFlipAt_) strafe_ = -strafe_, strafeFlipAt_ = now + 1.2f;
        sideways = float(strafe_);
        forward = -0.4f;
    } else if (fighting && flatDist < keepAway && !blocked(engine, *player, -want)) {
        // Soldiers fire from close in: give ground while shooting, so they come on into the sights.
        forward = -1.0f;
    } else if (!fighting) {
        go = steer(engine, *player, followPath(engine, *player, *target, want, now));
        if (!path_.empty()) doing(visible ? "close in on (path)" : "hunt (path)", target);
    }

    // The view turns onto the aim point: yaw toward where it walks when nothing is in sight.
    // In a fight the gun's own line counts: its shots leave along the weapon, which sways and
    // kicks apart from the view.
    const Vec3 barrel = visible && gun && !gun->unarmed ? gun->object().forward() : fwd3;
    const float yawErr = visible ? headingError(flat(barrel), flat(sight)) : headingError(fwd, go);
    const float pitchErr = (visible ? pitchOf(sight) - pitchOf(barrel) : -pitchOf(fwd3));
    turnView(engine, *pad, *view, yawErr, pitchErr);
    if (!fighting && !(fighting && reloading) && now >= detourUntil_) {
        const bool facing = std::abs(yawErr) < 25.0f;
        forward = facing ? 1.0f : 0.2f;
    }
    pad->xValue = sideways;
    pad->yValue = forward;

    // In a fight it aims down the sights (a tighter spread, less kick) and fires single, spaced
    // shots once they sit on the body, as a careful player with one magazine does.
    const bool aiming = fighting && !reloading && gun && gun->canZoom && std::abs(forward) < 0.01f;
    if (aiming != aiming_) {
        // Down on one knee behind the sights: a smaller target with a steadier aim.
        if (aiming) {
            pad->OnPointerDownHolsterButton();
            if (crouchToFight) pad->OnPointerDownCrouchButton();
        } else {
            pad->OnPointerUpHolsterButton();
            pad->OnPointerUpCrouchButton();
        }
        aiming_ = aiming;
    }
    const float dist = length(sight);
    const float slack = std::atan2(0.25f, std::max(dist, 0.1f)) * kDegrees;
    const float aimErr = angleBetween(barrel, sight);
    const bool shoot =
        visible && !reloading && aimErr < slack && dist < (aiming ? fireRange : engageRange) && now >= nextShotAt_;
    pad->fireHold = shoot;
    if (shoot) nextShotAt_ = now + (gun ? gun->fireRate : 0.1f) + shotPause;
    trackProgress(engine, *pad, *player, !fighting && now >= detourUntil_);
    manageWeapon(*pad, gun, visible, now, range);
}

}  // namespace sl
