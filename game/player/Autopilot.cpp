#include "game/player/Autopilot.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSPlayerController.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/weapons/WeaponBehavior.h"

#include <cmath>
#include <limits>

namespace sl {

void Autopilot::install(Engine& engine) {
    auto bot = std::make_shared<Autopilot>();
    engine.setService<Autopilot>(bot);
    engine.addSystem(bot.get());
    log::info("autopilot: on");
}

static Object* nearestEnemy(Object* level, Vec3 from) {
    Object* enemies = level ? level->findChild("Enemies") : nullptr;
    if (!enemies) return nullptr;
    Object* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (Object* e : enemies->children()) {
        if (e->destroyed() || !e->activeInHierarchy()) continue;
        float d = distance(e->position(), from);
        if (d < bestDist) {
            bestDist = d;
            best = e;
        }
    }
    return best;
}

static Vec3 flat(Vec3 v) {
    v.y = 0;
    const float l = length(v);
    return l > 1e-5f ? v / l : Vec3(0);
}

// Signed angle from `a` to `b` about the vertical, degrees, positive to the right.
static float headingError(Vec3 a, Vec3 b) {
    const float err = angleBetween(a, b);
    return cross(a, b).y < 0 ? -err : err;
}

static Vec3 turned(Vec3 dir, float degrees) { return angleAxis(degrees, axis::up) * dir; }

bool Autopilot::blocked(Engine& engine, Object& player, Vec3 dir) const {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    auto* walker = player.getComponent<FPSRigidBodyWalker>();
    if (!physics || !walker) return false;
    const float h = walker->capsule ? walker->capsule->height : 2.0f;
    const float r = walker->capsule ? walker->capsule->radius : 0.5f;
    const Vec3 at = player.position();
    // The body's capsule, lifted off the floor so the ground it stands on is not in the way.
    const Vec3 low = at - axis::up * (h * 0.5f - r - 0.15f), high = at + axis::up * (h * 0.5f - r);
    const LayerMask mask = walker->clipMask ? LayerMask(walker->clipMask) : kAllLayers;
    auto hit = physics->capsuleCast(low, high, r * 0.95f, dir, lookAhead, mask, QueryTriggers::Ignore);
    // Other bodies (the enemies, loose props) move or get shot; walls and course pieces do not.
    return hit && !hit->body;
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

bool Autopilot::clearShot(Engine& engine, const Object& view, const Object& target) const {
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    if (!physics) return false;
    const Vec3 from = view.position(), to = target.position();
    auto hit = physics->linecast(from, to, kAllLayers, QueryTriggers::Ignore);
    if (!hit) return true;
    for (const Object* o = hit->object; o; o = o->parent())
        if (o == &target) return true;
    // The player's own body may be in the way of a ray cast from inside it.
    return hit->body && hit->object && hit->object->layer() == 11;
}

void Autopilot::trackProgress(Engine& engine, FPSPlayerController& pad, Vec3 at, bool driving) {
    const float now = static_cast<float>(engine.time().time);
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
        // Something the sweep missed holds it: hop and sidestep, then try again.
        side_ = side_ != 0 ? -side_ : 1;
        detourDir_ = Vec3(float(side_), 0, 0);
        detourUntil_ = now + detourTime;
        pad.JumpButtonPressed();
        stallStart_ = -1;
    }
}

void Autopilot::beginFrame(Engine& engine) {
    GameLogic* logic = GameLogic::instance.get();
    if (!logic) {
        accepted_ = false;
        checkTime_ = -1;
        return;
    }
    auto* pad = logic->object().getComponent<FPSPlayerController>();
    Object* player = logic->player.get();
    if (!pad || !player) return;
    if (!accepted_ && logic->TypeWriterPanel && logic->TypeWriterPanel->activeInHierarchy()) {
        logic->AcceptBtn();
        accepted_ = true;
        return;
    }
    // The extra-time offer waits for an answer for ever; a bot must reach an outcome, so it
    // declines and the mission ends as lost.
    if (logic->ExtrapopUp && logic->ExtrapopUp->activeInHierarchy()) {
        logic->No();
        return;
    }
    Object* view = engine.findWithTag("MainCamera");
    const int level = logic->selectedLevel();
    Object* current =
        level >= 1 && level <= int(logic->levels.size()) ? logic->levels[size_t(level - 1)].get() : nullptr;
    Object* target = nearestEnemy(current, player->position());
    if (!view || !target) {
        pad->xValue = pad->yValue = pad->xLook = pad->yLook = 0;
        pad->fireHold = false;
        trackProgress(engine, *pad, player->position(), false);
        return;
    }
    const Vec3 to = target->position() - player->position();
    const Vec3 fwd = flat(view->forward());
    const Vec3 want = flat(to);
    const bool close = length(Vec3{to.x, 0, to.z}) < stopDistance;
    const float now = static_cast<float>(engine.time().time);
    const Vec3 go = close ? want : steer(engine, *player, want);

    const float err = headingError(fwd, go);
    pad->xLook = clamp(err * turnGain, -maxTurn, maxTurn);
    pad->yLook = 0;
    const bool facing = std::abs(err) < 25.0f;
    if (now < detourUntil_) {
        pad->xValue = detourDir_.x;
        pad->yValue = 0.3f;
    } else {
        pad->xValue = 0;
        pad->yValue = close ? 0.0f : (facing ? 1.0f : 0.2f);
    }
    // Fire whenever the enemy is in the sights and nothing solid is in between, near or far:
    // soldiers shoot back from range.
    const float aim = std::abs(headingError(fwd, want));
    pad->fireHold =
        (close && aim < 25.0f) || (aim < 6.0f && length(to) < fireRange && clearShot(engine, *view, *target));
    trackProgress(engine, *pad, player->position(), !close);

    // An empty magazine is reloaded as a player would, not fired dry for the rest of the run.
    auto* fps = player->getComponent<FPSPlayer>();
    const WeaponBehavior* gun = fps ? fps->WeaponBehaviorComponent.get() : nullptr;
    if (gun && gun->bulletsLeft <= 0 && gun->ammo > 0 && now > reloadAt_) {
        pad->ReloadButtonPressed();
        reloadAt_ = now + 3.0f;  // the reload takes its time; ask again only if it did not take
    }
}

}  // namespace sl
