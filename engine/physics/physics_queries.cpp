// PhysicsWorld queries: rays, sphere and capsule sweeps, overlaps, and the mover's own sweep.
// Every query filters by layer mask and trigger choice itself, so Bullet's collision groups
// play no part (they would default rays to group 1 and let triggers through).
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/exact_shapes.h"
#include "engine/physics/world_impl.h"

#include <algorithm>

namespace sl {

namespace {

// Rays longer than this are cut: Bullet's ray cost grows with length and nothing in a level is
// further away.
constexpr float kMaxQueryDistance = 10000.0f;
constexpr float kMinSweep = 1e-5f;
// A query over at most this many of the fixed set's grid cells asks the grid, not the tree.
constexpr int kGridCells = 9;
// A ray over more cells than this walks the tree: it can stop at the first box in the way.
constexpr int kRayGridCells = 4;

struct Filter {
    const PhysicsWorld* world;
    LayerMask mask;
    bool triggers;
    const btCollisionObject* ignore = nullptr;
    const Object* ignoreTree = nullptr;  // colliders on this object or below it are skipped

    // Quick object-level test; compound bodies are judged per child later.
    bool passes(const btCollisionObject* o) const {
        if (o == ignore) return false;
        if (o->getUserIndex() == kTagCollider) {
            auto* p = static_cast<const CollisionProxy*>(o->getUserPointer());
            if (!p->collider) return false;
            if (p->kind == CollisionProxy::Trigger && !triggers) return false;
            return (mask & layerBit(p->layer)) != 0;
        }
        if (o->getUserIndex() != kTagBody) return false;
        // A body with one collider of its own has that collider's layer: masking it here spares
        // the narrow phase (a probe that starts inside the player's own capsule is costly).
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        if (s && s->direct) return (mask & layerBit(s->layer)) != 0;
        return true;
    }

    // The collider a hit on `o` (compound child `child`) counts as, or null when the mask, the
    // trigger choice or the ignored tree leaves it out.
    Collider* accept(const btCollisionObject* o, int child) const {
        Collider* c = world->resolve(o, child, mask, triggers);
        if (c && ignoreTree && (&c->object() == ignoreTree || c->object().isChildOf(ignoreTree))) return nullptr;
        return c;
    }

    // The same two for a member with a record in the broadphase's indexes, from the record.
    bool passes(const MemberRecord& r) const {
        if (!r.collider) return passes(r.object);
        return r.object != ignore && (!r.trigger || triggers) && (mask & layerBit(r.layer)) != 0;
    }
    Collider* accept(const MemberRecord& r) const {
        if (!r.collider) return accept(r.object, -1);
        if (!passes(r) || (ignoreTree && (r.owner == ignoreTree || r.owner->isChildOf(ignoreTree)))) return nullptr;
        return r.collider;
    }
};

Vec3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
    btVector3 w = inWorld ? n : o->getWorldTransform().getBasis() * n;
    return normalizeSafe(toVec(w));
}

void fill(RaycastHit& h, Collider* c, Vec3 point, Vec3 normal, float distance, int tri) {
    h.collider = c;
    h.object = &c->object();
    h.body = c->attachedBody();
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.triangleIndex = tri;
}

// The same for a hit on a member with a record, `r` when it has one: its record's collider
// data spare reading the collider and its object.
void fill(RaycastHit& h, const MemberRecord* r, Collider* c, Vec3 point, Vec3 normal, float distance) {
    if (!r || !r->collider) return fill(h, c, point, normal, distance, -1);
    h = RaycastHit{r->owner, r->collider, r->body, point, normal, distance, -1};
}

int childOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    Filter f;
    Vec3 origin, dir;
    float length;
    RaycastHit hit;
    bool found = false;
    ClosestRay(Filter fl, Vec3 o, Vec3 d, float len) : f(fl), origin(o), dir(d), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return f.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        int child = childOf(r.m_localShapeInfo);
        Collider* c = f.accept(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        float d = r.m_hitFraction * length;
        fill(hit, c, origin + dir * d, worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorld), d, child);
        found = true;
        return r.m_hitFraction;
    }
};

struct AllRays final : btCollisionWorld::RayResultCallback {
    Filter f;
    Vec3 origin, dir;
    float length;
    std::vector<RaycastHit>& out;
    AllRays(Filter fl, Vec3 o, Vec3 d, float len, std::vector<RaycastHit>& v)
        : f(fl), origin(o), dir(d), length(len), out(v) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return f.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = childOf(r.m_localShapeInfo);
        Collider* c = f.accept(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        float d = r.m_hitFraction * length;
        RaycastHit h;
        fill(h, c, origin + dir * d, worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorld), d, child);
        out.push_back(h);
        return m_closestHitFraction;  // keep going: we want every hit
    }
};

struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    Filter f;
    float length;
    Vec3 dir;
    RaycastHit hit;
    bool found = false;
    ClosestSweep(Filter fl, float len, Vec3 d) : f(fl), length(len), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return f.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        int child = childOf(r.m_localShapeInfo);
        Collider* c = f.accept(r.m_hitCollisionObject, child);
        if (!c) return m_closestHitFraction;
        Vec3 n = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorld);
        // Touching a surface we are moving away from is not a hit.
        if (dot(n, dir) > 0.01f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        fill(hit, c, toVec(r.m_hitPointLocal), n, r.m_hitFraction * length, child);
        found = true;
        return r.m_hitFraction;
    }
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    Filter f;
    const btCollisionObject* self;
    std::vector<Collider*>* out;  // null: stop at the first
    bool any = false;
    OverlapCollector(Filter fl, const btCollisionObject* s, std::vector<Collider*>* o) : f(fl), self(s), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (any && !out) return false;
        return f.passes(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = f.accept(other, selfFirst ? i1 : i0);
        if (!c) return 0;
        any = true;
        if (out && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

// Capsule through two sphere centres, as a Bullet shape (local Y) and its pose.
struct CapsuleQuery {
    btCapsuleShape shape;
    btTransform pose;
    CapsuleQuery(Vec3 p1, Vec3 p2, float radius) : shape(std::max(radius, 1e-4f), std::max(distance(p1, p2), 0.0f)) {
        Vec3 axisDir = p2 - p1;
        Quat q = identityQuat();
        float l = length(axisDir);
        if (l > 1e-6f) {
            Vec3 d = axisDir / l;
            Vec3 ax = cross(axis::up, d);
            float c = clamp(dot(axis::up, d), -1.0f, 1.0f);
            if (length(ax) > 1e-6f)
                q = glm::angleAxis(std::acos(c), glm::normalize(ax));
            else if (c < 0)
                q = glm::angleAxis(kPi, axis::right);
        }
        pose = btPose((p1 + p2) * 0.5f, q);
    }
};

// Where a ray (or a box moved along it, grown by `grow`) first meets an axis-aligned box; +inf
// when it never does. Candidates that start beyond the closest hit so far are skipped with it.
float entryDistance(const float* mn, const float* mx, Vec3 grow, Vec3 o, Vec3 invDir) {
    float t0 = 0, t1 = INFINITY;
    for (int i = 0; i < 3; ++i) {
        const float a = (mn[i] - grow[i] - o[i]) * invDir[i], b = (mx[i] + grow[i] - o[i]) * invDir[i];
        // On a parallel axis 0 * inf is NaN, where the sweep runs along a face: each bound
        // keeps the NaN, and neither side below takes it.
        const float lo = lessOf(b, a), hi = greaterOf(a, b);
        t0 = greaterOf(lo, t0);
        t1 = lessOf(hi, t1);
    }
    return t0 > t1 ? INFINITY : t0;
}

Vec3 inverseOf(Vec3 d) {
    Vec3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = d[i] == 0 ? INFINITY : 1.0f / d[i];
    return inv;
}

// Walks the broadphase along a ray and answers boxes, spheres and capsules in closed form; any
// other shape (meshes, terrain, compound bodies) goes to Bullet's own single-object ray test.
struct ExactRayWalk final : btBroadphaseRayCallback {
    ClosestRay& cb;
    btTransform from, to;
    Vec3 invDir;
    ExactRayWalk(ClosestRay& c) : cb(c) {
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(bt(c.origin));
        to.setOrigin(bt(c.origin + c.dir * c.length));
        invDir = inverseOf(c.dir);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = invDir[i] == INFINITY ? BT_LARGE_FLOAT : invDir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = c.length;
    }
    float best() const { return cb.m_closestHitFraction * cb.length; }
    // The box first: a candidate beyond the closest hit is dropped without reading its object.
    bool process(const btBroadphaseProxy* proxy) override {
        const float b = best();
        if (entryDistance(proxy->m_aabbMin.m_floats, proxy->m_aabbMax.m_floats, Vec3(0), cb.origin, invDir) >= b)
            return true;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (cb.f.passes(o)) test(o, b);
        return true;
    }
    // One candidate gathered for a move: it passed the filter, and has its record and box.
    void visit(const MemberRecord& r, const float* mn, const float* mx) {
        if (r.alive && entryDistance(mn, mx, Vec3(0), cb.origin, invDir) < best()) visitRecord(r);
    }
    // A member of the broadphase whose box the ray enters before the closest hit so far: the
    // shape from its record, and Bullet's object only when the record cannot answer.
    void visitRecord(const MemberRecord& r) {
        // The filter first: for a collider it reads only the record, and a query on a few
        // layers passes most of the level by.
        if (!r.alive || !cb.f.passes(r)) return;
        btCollisionObject* o = r.object;
        const float b = best();
        if (r.form.kind == exact::Form::None) {
            test(o, b);
            return;
        }
        exact::Hit h;
        switch (exact::ray(r.pose, r.form, cb.origin, cb.dir, b, h)) {
            case exact::Result::Miss:
                break;
            case exact::Result::Hit:
                if (h.distance < b) take(o, &r, h);
                break;
            case exact::Result::Unsupported:
                btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb);
                break;
        }
    }
    // A closer hit on `o` (record `r`, if any), kept when the filter accepts it.
    void take(btCollisionObject* o, const MemberRecord* r, const exact::Hit& h) {
        if (Collider* c = r ? cb.f.accept(*r) : cb.f.accept(o, -1)) {
            cb.m_closestHitFraction = h.distance / cb.length;
            cb.m_collisionObject = o;
            fill(cb.hit, r, c, h.point, h.normal, h.distance);
            cb.found = true;
        }
    }
    void test(btCollisionObject* o, float best) {
        exact::Hit h;
        switch (exact::ray(*o, cb.origin, cb.dir, best, h)) {
            case exact::Result::Miss:
                break;
            case exact::Result::Hit:
                if (h.distance < best) take(o, nullptr, h);
                break;
            case exact::Result::Unsupported:
                btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb);
                break;
        }
    }
};

// The same for a capsule (or sphere) swept along a ray: the broadphase walk is grown by the
// capsule's box, upright-enough pairs are answered in closed form, the rest by Bullet.
struct ExactSweepWalk final : btBroadphaseRayCallback {
    ClosestSweep& cb;
    const btConvexShape& shape;
    btTransform from, to;
    Vec3 centre, axis, grow, invDir;
    float halfSegment, radius, allowedPenetration;
    ExactSweepWalk(ClosestSweep& c, const btConvexShape& s, Vec3 ctr, Quat rot, Vec3 ax, float half, float r,
                   float penetration)
        : cb(c), shape(s), centre(ctr), axis(ax), halfSegment(half), radius(r), allowedPenetration(penetration) {
        from = btPose(ctr, rot);
        to = btPose(ctr + c.dir * c.length, rot);
        grow = absEach(ax) * half + Vec3(r);
        invDir = inverseOf(c.dir);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = invDir[i] == INFINITY ? BT_LARGE_FLOAT : invDir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = c.length;
    }
    void run(btBroadphaseInterface& bp) { bp.rayTest(from.getOrigin(), to.getOrigin(), *this, bt(-grow), bt(grow)); }
    // The box the whole sweep passes through.
    void sweptBounds(Vec3& mn, Vec3& mx) const {
        const Vec3 end = centre + cb.dir * cb.length;
        mn = minEach(centre, end) - grow;
        mx = maxEach(centre, end) + grow;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        visit(o, nullptr, proxy->m_aabbMin.m_floats, proxy->m_aabbMax.m_floats);
        return true;
    }
    // One candidate that already passed the filter, with its box and, when it has one, its
    // record in the broadphase's indexes: then its pose and sizes come from the record.
    void visit(btCollisionObject* o, const MemberRecord* r, const float* mn, const float* mx) {
        if (r && !r->alive) return;
        const float best = cb.m_closestHitFraction * cb.length;
        if (entryDistance(mn, mx, grow, centre, invDir) >= best) return;
        exact::Hit h;
        const exact::Result result =
            r && r->form.kind != exact::Form::None
                ? exact::sweep(r->pose, r->form, centre, axis, halfSegment, radius, cb.dir, best, h)
                : exact::sweep(*o, centre, axis, halfSegment, radius, cb.dir, best, h);
        switch (result) {
            case exact::Result::Miss:
                break;
            case exact::Result::Hit:
                if (h.distance >= best || dot(h.normal, cb.dir) > 0.01f) break;
                if (Collider* c = r ? cb.f.accept(*r) : cb.f.accept(o, -1)) {
                    cb.m_closestHitFraction = h.distance / cb.length;
                    fill(cb.hit, r, c, h.point, h.normal, h.distance);
                    cb.found = true;
                }
                break;
            case exact::Result::Unsupported:
                btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(),
                                                    cb, allowedPenetration);
                break;
        }
    }
};

// Where the ray enters a box, or +inf: the slab test with the ray's signs taken once (Bullet's
// way), so a parallel axis has a huge finite inverse and no 0 * inf appears.
struct RaySlab {
    btVector3 o, inv;
    unsigned sx, sy, sz;
    explicit RaySlab(const ExactRayWalk& walk)
        : o(bt(walk.cb.origin)),
          inv(walk.m_rayDirectionInverse),
          sx(walk.m_signs[0]),
          sy(walk.m_signs[1]),
          sz(walk.m_signs[2]) {}
    // Written without early exits: which boxes a ray enters is too irregular for branches to be
    // guessed, and a wrong guess costs more than the few extra operations.
    float entry(const float* mn, const float* mx) const {
        const float* b[2] = {mn, mx};
        const float x0 = (b[sx][0] - o.x()) * inv.x(), x1 = (b[1 - sx][0] - o.x()) * inv.x();
        const float y0 = (b[sy][1] - o.y()) * inv.y(), y1 = (b[1 - sy][1] - o.y()) * inv.y();
        const float z0 = (b[sz][2] - o.z()) * inv.z(), z1 = (b[1 - sz][2] - o.z()) * inv.z();
        const float t0 = std::max(std::max(x0, y0), std::max(z0, 0.0f));
        const float t1 = std::min(std::min(x1, y1), z1);
        return t0 > t1 ? INFINITY : t0;
    }
};

// Walks one of the broadphase's trees along a ray, the nearer child first, leaving out every
// subtree whose box starts beyond the closest hit so far. Bullet's own walk goes the ray's whole
// length; a soldier's line of sight across a level stops at the first box in the way.
void walkNearestFirst(const btDbvtNode* root, ExactRayWalk& walk,
                      std::vector<std::pair<const btDbvtNode*, float>>& stack) {
    if (!root) return;
    const RaySlab slab(walk);
    auto entry = [&](const btDbvtNode* n) { return slab.entry(n->volume.Mins().m_floats, n->volume.Maxs().m_floats); };
    stack.clear();
    if (float t = entry(root); t < walk.best()) stack.push_back({root, t});
    while (!stack.empty()) {
        auto [n, t] = stack.back();
        stack.pop_back();
        if (t >= walk.best()) continue;
        if (n->isleaf()) {
            walk.process(static_cast<const btBroadphaseProxy*>(n->data));
            continue;
        }
        float t0 = entry(n->childs[0]), t1 = entry(n->childs[1]);
        const btDbvtNode* c0 = n->childs[0];
        const btDbvtNode* c1 = n->childs[1];
        if (t1 < t0) std::swap(t0, t1), std::swap(c0, c1);
        const float b = walk.best();
        if (t1 < b) stack.push_back({c1, t1});
        if (t0 < b) stack.push_back({c0, t0});
    }
}

// A ray through the fixed set's copy, then its members that joined since it was built. A short
// probe (the ground below, a step ahead) takes its few members from the grid's cells around it;
// a longer one, a line of sight across the level, walks the cells in the order it crosses them
// and stops at the first cell past its closest hit. A tree walk took a different path of guesses
// for every soldier looking, and a patrol of hundreds made the core forget them all between one
// step and the next: rays cost a fifth more per soldier at 256 than at 64.
void walkFixed(const FixedSetIndex& index, ExactRayWalk& walk) {
    const RaySlab slab(walk);
    auto visit = [&](const MemberRecord& r) {
        if (slab.entry(index.boxMin(r).m_floats, index.boxMax(r).m_floats) < walk.best()) walk.visitRecord(r);
    };
    const Vec3 end = walk.cb.origin + walk.cb.dir * walk.cb.length;
    if (index.overlappingInGrid(bt(minEach(walk.cb.origin, end)), bt(maxEach(walk.cb.origin, end)), kRayGridCells,
                                visit))
        return;
    index.alongSegment(
        bt(walk.cb.origin), bt(walk.cb.dir), walk.cb.length,
        [&](const float* mn, const float* mx) { return slab.entry(mn, mx); }, [&] { return walk.best(); },
        [&](const MemberRecord& r) { walk.visitRecord(r); });
    for (size_t i = index.looseBegin(); i < index.size(); ++i) visit(index.record(static_cast<int>(i)));
}

bool inside(Vec3 mn, Vec3 mx, Vec3 outerMin, Vec3 outerMax) {
    return glm::all(glm::greaterThanEqual(mn, outerMin)) && glm::all(glm::lessThanEqual(mx, outerMax));
}

}  // namespace

Collider* PhysicsWorld::resolve(const void* btObject, int child, LayerMask mask, bool triggers) const {
    auto* o = static_cast<const btCollisionObject*>(btObject);
    Collider* c = nullptr;
    if (o->getUserIndex() == kTagCollider) {
        c = static_cast<const CollisionProxy*>(o->getUserPointer())->collider;
    } else if (o->getUserIndex() == kTagBody) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        if (s->direct && !s->members.empty())
            c = s->members[0];
        else if (child >= 0 && static_cast<size_t>(child) < s->members.size())
            c = s->members[static_cast<size_t>(child)];
    }
    if (!c) return nullptr;
    const CollisionProxy& p = *c->proxy_;
    if (p.kind == CollisionProxy::Trigger && !triggers) return nullptr;
    if (!(mask & layerBit(p.layer))) return nullptr;
    return c;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) {
    Vec3 dir = normalizeSafe(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (dir == Vec3(0) || !(len > 0)) return std::nullopt;
    ensureBuilt();
    ClosestRay cb(Filter{this, mask, triggersFor(triggers)}, origin, dir, len);
    ExactRayWalk walk(cb);
    // The fixed set first, so the walk through the moving set stops at the closest hit so far;
    // and none at all when nothing in it is on the ray's layers.
    auto& bp = impl_->broadphase;
    walkFixed(bp.fixed, walk);
    if (mask & movingLayers()) walkNearestFirst(bp.m_sets[0].m_root, walk, impl_->rayStack);
    if (!cb.found) return std::nullopt;
    return cb.hit;
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vec3 from, Vec3 to, LayerMask mask, QueryTriggers triggers) {
    return raycast(from, to - from, distance(from, to), mask, triggers);
}

void PhysicsWorld::raycastAll(std::vector<RaycastHit>& out, Vec3 origin, Vec3 direction, float maxDistance,
                              LayerMask mask, QueryTriggers triggers) {
    out.clear();
    Vec3 dir = normalizeSafe(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (dir == Vec3(0) || !(len > 0)) return;
    ensureBuilt();
    AllRays cb(Filter{this, mask, triggersFor(triggers)}, origin, dir, len, out);
    impl_->world.rayTest(bt(origin), bt(origin + dir * len), cb);
    // Bullet reports in tree order, not by distance.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    raycastAll(out, origin, direction, maxDistance, mask, triggers);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers) {
    return capsuleCast(origin, origin, radius, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::capsuleCast(Vec3 p1, Vec3 p2, float radius, Vec3 direction, float maxDistance,
                                                    LayerMask mask, QueryTriggers triggers) {
    Vec3 dir = normalizeSafe(direction);
    float len = std::min(maxDistance, kMaxQueryDistance);
    if (dir == Vec3(0) || !(len > kMinSweep)) return std::nullopt;
    ensureBuilt();
    ClosestSweep cb(Filter{this, mask, triggersFor(triggers)}, len, dir);
    const float penetration = impl_->world.getDispatchInfo().m_allowedCcdPenetration;
    if (distance(p1, p2) < 1e-5f) {
        btSphereShape s(std::max(radius, 1e-4f));
        ExactSweepWalk(cb, s, p1, identityQuat(), axis::up, 0, s.getRadius(), penetration).run(impl_->broadphase);
    } else {
        CapsuleQuery q(p1, p2, radius);
        ExactSweepWalk(cb, q.shape, toVec(q.pose.getOrigin()), toQuat(q.pose.getRotation()), normalizeSafe(p2 - p1),
                       q.shape.getHalfHeight(), q.shape.getRadius(), penetration)
            .run(impl_->broadphase);
    }
    if (!cb.found) return std::nullopt;
    return cb.hit;
}

void PhysicsWorld::overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius, LayerMask mask,
                                 QueryTriggers triggers) {
    out.clear();
    ensureBuilt();
    btSphereShape s(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&s);
    probe.setWorldTransform(btPose(center, identityQuat()));
    OverlapCollector cb(Filter{this, mask, triggersFor(triggers)}, &probe, &out);
    impl_->world.contactTest(&probe, cb);
}

void PhysicsWorld::overlapCapsule(std::vector<Collider*>& out, Vec3 p1, Vec3 p2, float radius, LayerMask mask,
                                  QueryTriggers triggers) {
    out.clear();
    ensureBuilt();
    CapsuleQuery q(p1, p2, radius);
    btCollisionObject probe;
    probe.setCollisionShape(&q.shape);
    probe.setWorldTransform(q.pose);
    OverlapCollector cb(Filter{this, mask, triggersFor(triggers)}, &probe, &out);
    impl_->world.contactTest(&probe, cb);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    overlapSphere(out, center, radius, mask, triggers);
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapCapsule(Vec3 p1, Vec3 p2, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
    std::vector<Collider*> out;
    overlapCapsule(out, p1, p2, radius, mask, triggers);
    return out;
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    ensureBuilt();
    btSphereShape s(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&s);
    probe.setWorldTransform(btPose(center, identityQuat()));
    OverlapCollector cb(Filter{this, mask, triggersFor(triggers)}, &probe, nullptr);
    impl_->world.contactTest(&probe, cb);
    return cb.any;
}

bool PhysicsWorld::checkCapsule(Vec3 p1, Vec3 p2, float radius, LayerMask mask, QueryTriggers triggers) {
    ensureBuilt();
    CapsuleQuery q(p1, p2, radius);
    btCollisionObject probe;
    probe.setCollisionShape(&q.shape);
    probe.setWorldTransform(q.pose);
    OverlapCollector cb(Filter{this, mask, triggersFor(triggers)}, &probe, nullptr);
    impl_->world.contactTest(&probe, cb);
    return cb.any;
}

void PhysicsWorld::beginMoverSweeps(const CharacterMover& m, Vec3 mn, Vec3 mx) {
    gathered_.clear();
    gatherFor_ = nullptr;
    const CollisionProxy& p = *m.proxy_;
    const Filter f{this, collisionMask(m.object().layer()), false, p.object.get(), &m.object()};
    auto& bp = impl_->broadphase;
    const btVector3 lo = bt(mn), hi = bt(mx);
    // The moving set (other soldiers, bodies in motion) through its cells, then the fixed set
    // through its copy; both keep each member's record, with its pose and sizes for the sweeps.
    bp.moving.overlapping(lo, hi, [&](const MemberRecord& r, const float* bmn, const float* bmx) {
        if (f.passes(r)) gathered_.push_back({&r, bmn, bmx});
    });
    bp.fixed.overlapping(lo, hi, kGridCells, impl_->fixedNodes, [&](const MemberRecord& r) {
        if (f.passes(r)) gathered_.push_back({&r, bp.fixed.boxMin(r).m_floats, bp.fixed.boxMax(r).m_floats});
    });
    gatherFor_ = &m;
    gatherMin_ = mn;
    gatherMax_ = mx;
}

void PhysicsWorld::endMoverSweeps() {
    gatherFor_ = nullptr;
    gathered_.clear();
}

bool PhysicsWorld::sweepMover(const CharacterMover& m, Vec3 from, Vec3 dir, float dist, SweepResult& out) {
    const CollisionProxy& p = *m.proxy_;
    if (!p.shape || !(dist > kMinSweep)) return false;
    auto* convex = static_cast<btConvexShape*>(p.shape.get());
    Filter f{this, collisionMask(m.object().layer()), false, p.object.get(), &m.object()};
    ClosestSweep cb(f, dist, dir);
    Quat rot = m.object().rotation();
    ExactSweepWalk walk(cb, *convex, from, rot, rot * axis::up, m.shapeHalfHeight_, m.shapeRadius_,
                        impl_->world.getDispatchInfo().m_allowedCcdPenetration);
    Vec3 mn, mx;
    walk.sweptBounds(mn, mx);
    if (gatherFor_ == &m && inside(mn, mx, gatherMin_, gatherMax_))
        for (const Gathered& g : gathered_) walk.visit(g.record->object, g.record, g.mn, g.mx);
    else
        walk.run(impl_->broadphase);
    if (!cb.found) return false;
    out.collider = cb.hit.collider;
    out.point = cb.hit.point;
    out.normal = cb.hit.normal;
    out.distance = cb.hit.distance;
    return true;
}

bool PhysicsWorld::rayMover(const CharacterMover& m, Vec3 from, Vec3 dir, float dist, SweepResult& out) {
    const CollisionProxy& p = *m.proxy_;
    if (!(dist > kMinSweep)) return false;
    Filter f{this, collisionMask(m.object().layer()), false, p.object.get(), &m.object()};
    ClosestRay cb(f, from, dir, dist);
    ExactRayWalk walk(cb);
    const Vec3 end = from + dir * dist;
    if (gatherFor_ == &m && inside(minEach(from, end), maxEach(from, end), gatherMin_, gatherMax_))
        for (const Gathered& g : gathered_) walk.visit(*g.record, g.mn, g.mx);
    else
        impl_->broadphase.rayTest(walk.from.getOrigin(), walk.to.getOrigin(), walk);
    if (!cb.found) return false;
    out.collider = cb.hit.collider;
    out.point = cb.hit.point;
    out.normal = cb.hit.normal;
    out.distance = cb.hit.distance;
    return true;
}

}  // namespace sl
