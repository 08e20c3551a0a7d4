/*
 * Drives a soldier with routines. onEnable prepares clips and player references, then starts
 * StandWatch or Patrol, which run on fixed steps and wait on AttackPlayer once a look finds the
 * target. AttackPlayer runs by frames and returns when the search time is used up, so the idle
 * routine resumes where it was. CanSeeTarget is more than a query: it updates attackRangeAmt,
 * targetDistance, pursueTarget and heardPlayer, and the attack loop relies on some of these.
 * MoveTowards takes its speed from speedAmt, so that has to be set before the call.
 */
#include "game/enemies/AI.h"

#include "engine/anim/clip_player.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "game/enemies/AutoWayPoint.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/GunNoise.h"
#include "game/player/CameraKick.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace sl {

namespace {
constexpr float kFade = 0.3f;
// Horizontal distance at which MoveTowards counts a point as reached.
constexpr float kArrived = 0.5f;
// Taken off the height of the seen point before it is stored as lastVisiblePlayerPosition.
constexpr float kSeenPointDrop = 0.25f;
// Contacts made while moving more steeply downward than this do not push, so a soldier does not
// shove what it lands on.
constexpr float kPushMinVertical = -0.3f;
// Indexed by the number showLocomotion takes, so the order must match the 0, 1 and 2 chosen in
// SetSpeed.
const char* const kLocomotion[] = {"idle", "walk", "run"};
}  // namespace

void AI::describe(Describe<AI>& d) {
    d.SL_FIELD(playerObj)
        .SL_FIELD(FPSWalker)
        .SL_FIELD(controller)
        .SL_FIELD(objectWithAnims)
        .SL_FIELD(randomSpawnChance)
        .SL_FIELD(runSpeed)
        .SL_FIELD(walkSpeed)
        .SL_FIELD(walkAnimSpeed)
        .SL_FIELD(runAnimSpeed)
        .SL_FIELD(speedAmt)
        .SL_FIELD(pushPower)
        .SL_FIELD(rotationSpeed)
        .SL_FIELD(targetPlayer)
        .SL_FIELD(shootRange)
        .SL_FIELD(attackRange)
        .SL_FIELD(listenRange)
        .SL_FIELD(shotDuration)
        .SL_FIELD(shootAnimSpeed)
        .SL_FIELD(attackRangeAmt)
        .SL_FIELD(sneakRangeMod)
        .SL_FIELD(shootAngle)
        .SL_FIELD(dontComeCloserRange)
        .SL_FIELD(delayShootTime)
        .SL_FIELD(eyeHeight)
        .SL_FIELD(pickNextWaypointDistance)
        .SL_FIELD(target)
        .SL_FIELD(lastSearchTime)
        .SL_FIELD(targetDistance)
        .SL_FIELD(pursueTarget)
        .SL_FIELD(lastVisiblePlayerPosition)
        .SL_FIELD(timeout)
        .SL_FIELD(heardPlayer)
        .SL_FIELD(myTransform)
        .SL_FIELD(doPatrol)
        .SL_FIELD(patrolOnce)
        .SL_FIELD(walkOnPatrol)
        .SL_FIELD(curWayPoint)
        .SL_FIELD(firstWayPoint)
        .SL_FIELD(searchMask)
        .SL_FIELD(countBackwards);
    d.op("StandWatch", &AI::StandWatch);
    d.op("Patrol", &AI::Patrol);
    d.op("AttackPlayer", &AI::AttackPlayer);
    d.op("Shoot", &AI::Shoot);
}

float AI::now() const { return static_cast<float>(engine().time().time); }

// --- set-up -------------------------------------------------------------------------------

void AI::onEnable() {
    myTransform = &object();
    timeout = 3.0f;
    // A soldier shown again after it died (an ambush used twice) stays down.
    if (const CharacterDamage* hp = object().getComponent<CharacterDamage>(); hp && hp->dead()) return;
    // Rolled again on every enable; at 0.25 about three soldiers in four are removed, object and
    // all.
    if (engine().random().value01() > randomSpawnChance) {
        engine().destroy(&object());
        return;
    }
    stopped_ = false;
    searchMask = static_cast<int>(kSightBlockers);
    if (!objectWithAnims) objectWithAnims = &object();
    setUpClips();

    // A CameraKick in the scene replaces any playerObj set earlier; without one the earlier
    // references stay.
    if (CameraKick* kick = engine().findOfType<CameraKick>()) {
        playerObj = kick->playerObj;
        PlayerWeaponsComponent = findWeaponRack(kick->weaponObj.get());
    }
    if (Object* p = playerObj.get()) FPSWalker = p->getComponent<FPSRigidBodyWalker>();
    controller = object().getComponent<CharacterMover>();

    attackRangeAmt = attackRange;
    // No clip has index -1, so the idle fade below runs even if idle was the last clip shown. It
    // is needed because setUpClips has just stopped every player.
    lastClip_ = -1;
    showLocomotion(0);
    // A target already set is kept. With no target at all idleLook always fails, and the soldier
    // just stands or patrols.
    if (!target && playerObj && targetPlayer) target = playerObj;
    if (doPatrol) {
        curWayPoint = firstWayPoint;
        startRoutine(Patrol());
    } else {
        startRoutine(StandWatch());
    }
    if (!targetPlayer) object().setLayer(kIdleLayer);
}

void AI::onDisable() { stopAllRoutines(); }

void AI::stopBehaviour() {
    stopped_ = true;
    stopAllRoutines();
}

// --- clips --------------------------------------------------------------------------------

void AI::findPlayers() {
    // Searches once until setUpClips clears the flag, so crossFadeAll can call this on every fade,
    // even before onEnable has run.
    if (playersFound_) return;
    playersFound_ = true;
    Object* anims = objectWithAnims ? objectWithAnims.get() : &object();
    for (ClipPlayer* p : anims->getComponentsInChildren<ClipPlayer>(true)) players_.push_back(p);
}

void AI::setUpClips() {
    playersFound_ = false;
    players_.clear();
    findPlayers();
    for (const Ref<ClipPlayer>& ref : players_) {
        ClipPlayer* p = ref.get();
        if (!p) continue;
        p->setDefaultWrap(WrapMode::Loop);
        for (const ClipState& st : p->states()) {
            // The loop's view of the state is const; the one to change is fetched by name.
            ClipState* s = p->state(st.name());
            if (s->name() == "shoot") {
                s->wrapMode = WrapMode::Once;
                s->speed = shootAnimSpeed;
            } else if (s->name() == "idle" || s->name() == "walk" || s->name() == "run") {
                s->layer = -1;
                if (s->name() == "walk") s->speed = walkAnimSpeed;
                if (s->name() == "run") s->speed = runAnimSpeed;
            }
        }
        p->stop();
    }
}

void AI::crossFadeAll(std::string_view clip, float fade) {
    findPlayers();
    for (const Ref<ClipPlayer>& ref : players_) {
        ClipPlayer* p = ref.get();
        if (!p) continue;
        for (const ClipState& s : p->states())
            if (s.name() == clip) {
                p->crossFade(clip, fade);
                break;
            }
    }
}

// Dividing by the speed gives playing time: a 1.2 s clip at speed 2 lasts 0.6 s. The floor avoids
// dividing by zero for a halted clip. Players are not searched for here, so the result is 0 until
// findPlayers has run.
float AI::clipLength(std::string_view clip) const {
    for (const Ref<ClipPlayer>& ref : players_)
        if (const ClipPlayer* p = ref.get())
            for (const ClipState& s : p->states())
                if (s.name() == clip) return s.length() / std::max(std::abs(s.speed), 0.01f);
    return 0.0f;
}

void AI::showLocomotion(int clip) {
    // Fading again to the clip already shown would restart its fade on every step.
    if (clip == lastClip_) return;
    lastClip_ = clip;
    crossFadeAll(kLocomotion[clip], kFade);
}

// Chooses the clip only; it moves nothing. With walkSpeed 1, a speed of 6 shows run, 1 shows walk
// and 0 shows idle.
void AI::SetSpeed(float speed) { showLocomotion(speed > walkSpeed ? 2 : speed > 0 ? 1 : 0); }

// --- looking and listening ----------------------------------------------------------------

bool AI::hearsShot() {
    const GunNoise noise = listenToGun(PlayerWeaponsComponent, WeaponBehaviorComponent);
    return noise.heard();
}

bool AI::blocked(Vec3 from, Vec3 to) const {
    PhysicsWorld* world = PhysicsWorld::of(engine());
    // Without a physics world nothing blocks the view.
    if (!world) return false;
    return world->linecast(from, to, static_cast<LayerMask>(searchMask), QueryTriggers::Ignore).has_value();
}

bool AI::CanSeeTarget() {
    Object* t = target.get();
    if (!t) return false;
    FPSRigidBodyWalker* walker = FPSWalker.get();
    // Worked out afresh on every look, since the stance can change between looks. With the
    // defaults 30 becomes 12 for a crouched player and 30 * 0.3 = 9 for a prone one.
    if (walker && walker->crouched)
        attackRangeAmt = attackRange * sneakRangeMod;
    else if (walker && walker->prone)
        attackRangeAmt = attackRange * (sneakRangeMod * 0.75f);
    else
        attackRangeAmt = attackRange;

    const Vec3 origin = object().position();
    const Vec3 targetPos = t->position();
    targetDistance = distance(origin, targetPos);

    // The flag lets the range grow only once, from 30 to 180 by default; without it each shot
    // would multiply it again. attackRangeAmt was set above, so the wider range counts from the
    // next look.
    if (!heardPlayer && targetDistance < listenRange && hearsShot()) {
        heardPlayer = true;
        attackRange *= 6.0f;
    }
    if (targetDistance > attackRangeAmt) return false;

    const Vec3 eye = origin + object().up() * (eyeHeight + 1.0f);
    // For a leaning player a clear line to the lean point is enough, even with the body behind
    // cover. pursueTarget then tells AttackPlayer to go by that point instead of the body.
    if (walker && std::abs(walker->leanAmt) > 0.1f) {
        if (Object* lean = walker->leanObj.get()) {
            if (!blocked(eye, lean->position())) {
                pursueTarget = true;
                return true;
            }
        }
    }
    if (blocked(eye, targetPos)) return false;
    pursueTarget = false;
    return true;
}

// --- moving -------------------------------------------------------------------------------

bool AI::grounded() const {
    // A soldier without a mover counts as grounded; otherwise it would be stuck in the falling
    // branch and never look or attack.
    CharacterMover* m = controller.get();
    return !m || m->isGrounded();
}

void AI::fall() {
    if (CharacterMover* m = controller.get()) m->move(-object().up() * engine().time().deltaTime());
}

// Turns by a share of the angle still left, so the turn slows as it closes: rotationSpeed 5 at a
// 0.02 s step covers a tenth. flatDir must have no height and must not be near zero; both callers
// check this first.
void AI::turnTowards(Vec3 flatDir, float fraction) {
    const Quat want = lookRotation(flatDir);
    const Quat turned = slerp(object().rotation(), want, clamp01(fraction));
    // Upright: only the heading of the turn is kept.
    Vec3 f = turned * axis::forward;
    f.y = 0;
    // A direction with no horizontal part has no heading, so the old rotation is kept.
    if (glm::length(f) > 1e-6f) object().setRotation(lookRotation(glm::normalize(f)));
}

bool AI::MoveTowards(Vec3 position) {
    Vec3 d = position - object().position();
    d.y = 0;
    const float dist = glm::length(d);
    if (dist < kArrived) {
        SetSpeed(0);
        return true;
    }
    const float dt = engine().time().deltaTime();
    turnTowards(d, rotationSpeed * dt);
    const Vec3 f = object().forward();
    const Vec3 u = dist > 0.00001f ? d / dist : Vec3(0);
    // Speed falls with the angle to the goal: 60 degrees off gives half, 90 or more gives none, so
    // the soldier turns before it walks off. SetSpeed gets the reduced value too, so the clip
    // matches the real pace.
    const float k = clamp01(dot(f, u));
    const Vec3 velocity = f * speedAmt * k;
    if (CharacterMover* m = controller.get())
        m->simpleMove(velocity);
    else
        object().setPosition(object().position() + velocity * dt);
    SetSpeed(k * speedAmt);
    return false;
}

void AI::RotateTowards(Vec3 position) {
    SetSpeed(0);
    Vec3 d = position - object().position();
    d.y = 0;
    if (glm::length(d) < 0.1f) return;
    // Ten times the turn rate used while moving: with rotationSpeed 5, a 0.02 s frame already
    // completes the turn.
    turnTowards(d, rotationSpeed * engine().time().deltaTime() * 10.0f);
}

void AI::onMoverHit(const MoverHit& hit) {
    Body* b = hit.body;
    if (!b || b->isKinematic || !hit.object || hit.object->layer() == kPlayerLayer) return;
    if (hit.moveDirection.y < kPushMinVertical) return;
    // The velocity is set, not added to, so contact over many steps does not build up speed.
    b->setVelocity(Vec3(hit.moveDirection.x, 0, hit.moveDirection.z) * pushPower);
}

float AI::aimAngle() const {
    Vec3 to = lastVisiblePlayerPosition - object().position();
    to.y = 0;
    const Vec3 f = object().forward();
    const float lt = glm::length(to), lf = glm::length(f);
    if (lt <= 0 || lf <= 0) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos gives NaN and the angle test before
    // a shot would fail.
    return std::acos(clamp(dot(f, to) / (lt * lf), -1.0f, 1.0f)) * kRad2Deg;
}

// --- the route ----------------------------------------------------------------------------

bool AI::endOfRoute(const AutoWayPoint& w) const { return w.waypointNumber == static_cast<int>(w.connected.size()); }

// Numbers start at 1, and the last point is the one whose number equals the size of its connected
// list. With four points that each list all four, the soldier goes 1, 2, 3, 4, 3, 2, 1, 2 and so
// on, with countBackwards holding the direction.
AutoWayPoint* AI::PickNextWaypoint(AutoWayPoint* current) {
    if (!current) return nullptr;
    const int n = current->waypointNumber;
    int want = 0;
    bool turnForward = false, turnBack = false;
    if (countBackwards) {
        want = n == 1 ? 2 : n - 1;
        turnForward = n == 1;
    } else {
        want = endOfRoute(*current) ? n - 1 : n + 1;
        turnBack = endOfRoute(*current);
    }
    for (auto it = current->connected.rbegin(); it != current->connected.rend(); ++it) {
        AutoWayPoint* w = it->get();
        if (!w || w->waypointNumber != want) continue;
        // The direction flips only once the neighbour is found. If it is missing, the current
        // point is returned and the direction stays.
        if (turnForward) countBackwards = false;
        if (turnBack) countBackwards = true;
        return w;
    }
    return current;
}

// --- sequences ----------------------------------------------------------------------------

bool AI::idleLook() {
    if (!target || now() <= lastSearchTime + kLookInterval) return false;
    lastSearchTime = now();
    return CanSeeTarget();
}

Routine AI::StandWatch() {
    for (;;) {
        showLocomotion(0);
        if (grounded()) {
            // The watch is suspended until the attack returns, so the two do not steer the soldier
            // at the same time.
            if (idleLook()) co_await AttackPlayer();
        } else {
            fall();
        }
        co_await nextFixedStep();
    }
}

Routine AI::Patrol() {
    if (!curWayPoint) {
        // Patrol ends right after starting the watch, which leaves one routine in charge.
        startRoutine(StandWatch());
        co_return;
    }
    for (;;) {
        AutoWayPoint* w = curWayPoint.get();
        if (!w) {
            startRoutine(StandWatch());
            co_return;
        }
        const Vec3 p = w->object().position();
        const bool near = distance(object().position(), p) < pickNextWaypointDistance;
        // Tested before the next point is picked, because PickNextWaypoint would turn the soldier
        // round at the end of the route.
        if (patrolOnce && endOfRoute(*w) && near) {
            startRoutine(StandWatch());
            co_return;
        }
        if (near) curWayPoint = PickNextWaypoint(w);
        if (!grounded()) {
            fall();
        } else if (idleLook()) {
            co_await AttackPlayer();
        }
        // Set on every step because an attack leaves its own value in speedAmt.
        speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
        // p was read before the switch to the next point, so this step still heads for the old
        // one.
        MoveTowards(p);
        co_await nextFixedStep();
    }
}

void AI::beginShot() {
    crossFadeAll("shoot", kFade);
    // Holds the soldier in place for the shot; AttackPlayer sets the running speed again on its
    // next pass.
    speedAmt = 0;
    SetSpeed(0);
}

namespace {
// "Fire" to an object and its active descendants, walking the tree in place: the engine's
// broadcast copies each child list on the way, which a shot every second per soldier would pay.
void sendFire(Object& o) {
    if (!o.activeInHierarchy()) return;
    o.send("Fire");
    for (size_t i = 0; i < o.childCount(); ++i)
        if (Object* c = o.child(i)) sendFire(*c);
}
}  // namespace

void AI::fireShot() { sendFire(object()); }

double AI::restAfterShot() {
    // The delay is already part of the clip's time, so only the remainder is waited for, plus a
    // random pause. A 1 s clip with the default delay of 0.35 and shotDuration 0 gives 0.65 to 1.4
    // s. Without a shoot clip the sum can be negative, hence the floor below.
    const double rest =
        clipLength("shoot") - delayShootTime + engine().random().range(shotDuration, shotDuration + 0.75f);
    return std::max(rest, 0.0);
}

Routine AI::Shoot() {
    beginShot();
    co_await wait(delayShootTime);
    fireShot();
    co_await wait(restAfterShot());
}

void AI::searchStep(Vec3 position) {
    // The order of the tests matters: seeing the target skips the move, and MoveTowards itself
    // takes the step. Time is deducted only when that step has not yet arrived.
    if (timeout > 0 && !CanSeeTarget() && !MoveTowards(position)) timeout -= engine().time().deltaTime();
}

Routine AI::SearchPlayer(Vec3 position) {
    searchStep(position);
    co_return;
}

Routine AI::AttackPlayer() {
    for (;;) {
        if (CanSeeTarget()) {
            Object* t = target.get();
            FPSRigidBodyWalker* walker = FPSWalker.get();
            Object* lean = walker ? walker->leanObj.get() : nullptr;
            const Vec3 seen = pursueTarget && lean ? lean->position() : t->position();
            lastVisiblePlayerPosition = seen - Vec3(0, kSeenPointDrop, 0);
            const float dist = distance(object().position(), t->position());
            if (dist > attackRangeAmt) {
                speedAmt = walkSpeed;
                co_return;
            }
            speedAmt = runSpeed;
            // Each sighting refills the time that searchStep uses up.
            timeout = 3.0f;
            // With the defaults and a standing player, a target at 20 is only chased, at 10 chased
            // and shot at, and at 4 only faced and shot at.
            if (dist > dontComeCloserRange)
                MoveTowards(lastVisiblePlayerPosition);
            else
                RotateTowards(lastVisiblePlayerPosition);
            if (dist < shootRange && aimAngle() < shootAngle) {
                // The shooting sequence, run in place (see beginShot).
                beginShot();
                // The loop does not look again during the two waits, so a shot once begun is fired
                // even if the target slips out of sight.
                co_await wait(delayShootTime);
                fireShot();
                co_await wait(restAfterShot());
            }
            // Each pass must either wait or return; without this the loop would spin within a
            // single frame.
            co_await nextFrame();
        } else if (timeout > 0) {
            speedAmt = runSpeed;
            searchStep(lastVisiblePlayerPosition);
            co_await nextFrame();
        } else if (CanSeeTarget()) {
            co_await nextFrame();
        } else {
            speedAmt = walkSpeed;
            co_return;
        }
    }
}

}  // namespace sl
