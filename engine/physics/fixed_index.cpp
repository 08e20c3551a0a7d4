// The fixed set's compact copy, kept in step with Bullet's broadphase.
#include "engine/physics/fixed_index.h"

#include "engine/physics/world_impl.h"

#include <algorithm>
#include <cmath>

namespace sl {

namespace {

// Past this many members joined or left since the last build, the tree is rebuilt: the loose
// ones cost every ray a box test each, and a dead leaf still costs the walk its node.
constexpr size_t kLooseLimit = 16;
// A member over more grid cells than this is kept on a list of its own, tested by every query.
constexpr int kWideCells = 16;
constexpr int kMaxGridSide = 64;
// A moved proxy's box over more grid cells than this finds its fixed pairs through the tree.
constexpr int kPairGridCells = 16;

}  // namespace

void FixedSetIndex::join(const btDbvtProxy& p) {
    records_.push_back(recordOf(static_cast<btCollisionObject*>(p.m_clientObject)));
    boxes_.push_back({p.m_aabbMin, p.m_aabbMax});
    proxies_.push_back(&p);
}

void FixedSetIndex::leave(const btDbvtProxy& p) {
    auto it = std::find(proxies_.begin(), proxies_.end(), &p);
    if (it == proxies_.end()) return;
    const size_t i = static_cast<size_t>(it - proxies_.begin());
    *it = nullptr;
    records_[i].alive = false;
    records_[i].object = nullptr;
    ++dead_;
}

void FixedSetIndex::refresh() {
    if (records_.size() - built_ > kLooseLimit || dead_ > kLooseLimit + built_ / 8) rebuild();
}

void FixedSetIndex::rebuild() {
    order_.clear();
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].alive) order_.push_back(i);
    newRecords_.clear();
    newBoxes_.clear();
    newProxies_.clear();
    nodes_.clear();
    if (!order_.empty()) {
        nodes_.resize(2);  // the root, and a spare that puts every pair of children on one line
        fill(0, 0, order_.size());
    }
    records_.swap(newRecords_);
    boxes_.swap(newBoxes_);
    proxies_.swap(newProxies_);
    built_ = records_.size();
    dead_ = 0;
    grid();
}

// Cells about as many as the members, and no smaller than a typical member, so that most
// members sit in one to four cells and most cells hold one or two.
void FixedSetIndex::grid() {
    Grid& g = grid_;
    g.nx = g.nz = 0;
    g.start.clear();
    g.items.clear();
    g.wide.clear();
    if (built_ == 0) return;
    // The grid spans the members, leaving out any that cover a quarter of the whole (the ground):
    // those would only make the cells too big for what stands on them.
    auto footprint = [](const btVector3& mn, const btVector3& mx) { return (mx.x() - mn.x()) * (mx.z() - mn.z()); };
    const FixedNode& root = nodes_[0];
    const float whole = (root.mx[0] - root.mn[0]) * (root.mx[2] - root.mn[2]);
    float x0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, z1 = -INFINITY;
    std::vector<float>& sizes = gridScratch_;
    sizes.clear();
    for (size_t i = 0; i < built_; ++i) {
        const Box& b = boxes_[i];
        if (built_ > 1 && footprint(b.mn, b.mx) > 0.25f * whole) continue;
        x0 = std::min(x0, b.mn.x());
        z0 = std::min(z0, b.mn.z());
        x1 = std::max(x1, b.mx.x());
        z1 = std::max(z1, b.mx.z());
        sizes.push_back(std::max(b.mx.x() - b.mn.x(), b.mx.z() - b.mn.z()));
    }
    if (sizes.empty()) {
        // Every member is huge: one cell, the members on the wide list.
        x0 = root.mn[0];
        z0 = root.mn[2];
        x1 = root.mx[0];
        z1 = root.mx[2];
        sizes.push_back(std::max(x1 - x0, z1 - z0));
    }
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    const float w = std::max(x1 - x0, 1e-3f), d = std::max(z1 - z0, 1e-3f);
    float cell = std::max(std::sqrt(w * d / static_cast<float>(built_)), sizes[sizes.size() / 2]);
    cell = std::max({cell, w / kMaxGridSide, d / kMaxGridSide, 1e-3f});
    g.x0 = x0;
    g.z0 = z0;
    g.inv = 1.0f / cell;
    g.nx = std::clamp(static_cast<int>(std::ceil(w / cell)), 1, kMaxGridSide);
    g.nz = std::clamp(static_cast<int>(std::ceil(d / cell)), 1, kMaxGridSide);
    // Counted, then placed: every cell's members side by side, in tree order.
    g.start.assign(static_cast<size_t>(g.nx * g.nz) + 1, 0);
    auto each = [&](size_t i, auto&& f) {
        const Box& b = boxes_[i];
        const int ax = g.cellX(b.mn.x()), bx = g.cellX(b.mx.x()), az = g.cellZ(b.mn.z()), bz = g.cellZ(b.mx.z());
        if ((bx - ax + 1) * (bz - az + 1) > kWideCells) return false;
        for (int z = az; z <= bz; ++z)
            for (int x = ax; x <= bx; ++x) f(static_cast<size_t>(z * g.nx + x));
        return true;
    };
    for (size_t i = 0; i < built_; ++i)
        if (!each(i, [&](size_t c) { ++g.start[c + 1]; })) g.wide.push_back(static_cast<int>(i));
    for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
    g.items.resize(static_cast<size_t>(g.start.back()));
    std::vector<int>& next = gridNext_;
    next.assign(g.start.begin(), g.start.end() - 1);
    for (size_t i = 0; i < built_; ++i)
        each(i, [&](size_t c) { g.items[static_cast<size_t>(next[c]++)] = static_cast<int>(i); });
}

// Top-down, splitting each range at the median centre along its longest axis. The leaves'
// records are laid out in tree order, so neighbours in the level sit together in memory.
void FixedSetIndex::fill(size_t node, size_t begin, size_t end) {
    btVector3 mn = boxes_[order_[begin]].mn, mx = boxes_[order_[begin]].mx;
    btVector3 cmn = (mn + mx) * 0.5f, cmx = cmn;
    for (size_t i = begin + 1; i < end; ++i) {
        const Box& b = boxes_[order_[i]];
        mn.setMin(b.mn);
        mx.setMax(b.mx);
        const btVector3 c = (b.mn + b.mx) * 0.5f;
        cmn.setMin(c);
        cmx.setMax(c);
    }
    FixedNode& n = nodes_[node];
    for (int k = 0; k < 3; ++k) {
        n.mn[k] = mn[k];
        n.mx[k] = mx[k];
    }
    if (end - begin == 1) {
        const size_t r = order_[begin];
        n.leaf = 1;
        n.first = static_cast<int>(newRecords_.size());
        newRecords_.push_back(records_[r]);
        newBoxes_.push_back(boxes_[r]);
        newProxies_.push_back(proxies_[r]);
        return;
    }
    // A member nearly as big as the whole range (the ground under a level) goes alone into one
    // child. Split by its centre it would sit deep in the tree and make every node above it as
    // big as the level, so that every ray and every move would walk down that chain.
    auto area = [](const btVector3& lo, const btVector3& hi) {
        const btVector3 e = hi - lo;
        return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
    };
    size_t largest = begin;
    float largestArea = -1;
    for (size_t i = begin; i < end; ++i)
        if (const float a = area(boxes_[order_[i]].mn, boxes_[order_[i]].mx); a > largestArea) {
            largest = i;
            largestArea = a;
        }
    size_t mid;
    if (largestArea > 0.5f * area(mn, mx)) {
        std::swap(order_[begin], order_[largest]);
        mid = begin + 1;
    } else {
        const btVector3 extent = cmx - cmn;
        const int axis = extent.maxAxis();
        mid = begin + (end - begin) / 2;
        std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(begin),
                         order_.begin() + static_cast<std::ptrdiff_t>(mid),
                         order_.begin() + static_cast<std::ptrdiff_t>(end), [&](size_t a, size_t b) {
                             return boxes_[a].mn[axis] + boxes_[a].mx[axis] < boxes_[b].mn[axis] + boxes_[b].mx[axis];
                         });
    }
    const size_t children = nodes_.size();
    n.leaf = 0;
    n.first = static_cast<int>(children);
    nodes_.resize(children + 2);  // `n` is not used past here: the resize may move it
    fill(children, begin, mid);
    fill(children + 1, mid, end);
}

namespace {

// Bullet's lists of the proxies in each stage, doubly linked through the proxies.
void unlink(btDbvtProxy* p, btDbvtProxy*& list) {
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        list = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
}

void link(btDbvtProxy* p, btDbvtProxy*& list) {
    p->links[0] = nullptr;
    p->links[1] = list;
    if (list) list->links[0] = p;
    list = p;
}

// Pairs a moved proxy with the moving proxies its box meets, as Bullet's own update does.
struct MovingPairs final : btDbvt::ICollide {
    btDbvtBroadphase& bp;
    explicit MovingPairs(btDbvtBroadphase& b) : bp(b) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        bp.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data), static_cast<btDbvtProxy*>(b->data));
        ++bp.m_newpairs;
    }
};

}  // namespace

// A moving proxy's new box, as Bullet updates it, except that the pairs with the fixed set are
// found through the copy. Bullet walks its own fixed tree for them, a node, a proxy and the
// collision object behind it for every box near a soldier, only for the filter to turn down
// nearly all: a soldier pairs with nothing fixed but triggers.
void Broadphase::setAabb(btBroadphaseProxy* p, const btVector3& mn, const btVector3& mx, btDispatcher* d) {
    auto* proxy = static_cast<btDbvtProxy*>(p);
    if (proxy->stage == STAGECOUNT) {
        fixed.leave(*proxy);
        btDbvtBroadphase::setAabb(p, mn, mx, d);
        moving.add(*proxy);
        return;
    }
    if (m_deferedcollide || !filter) {
        btDbvtBroadphase::setAabb(p, mn, mx, d);
        moving.update(*proxy);
        return;
    }
    btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
    bool changed = true;
    ++m_updates_call;
    if (Intersect(proxy->leaf->volume, box)) {
        // Moving: the leaf is grown ahead of the motion, and kept while the new box fits it.
        const btVector3 delta = mn - proxy->m_aabbMin;
        btVector3 velocity((proxy->m_aabbMax - proxy->m_aabbMin) / 2 * m_prediction);
        for (int k = 0; k < 3; ++k)
            if (delta[k] < 0) velocity[k] = -velocity[k];
        changed = m_sets[0].update(proxy->leaf, box, velocity, gDbvtMargin);
    } else {
        m_sets[0].update(proxy->leaf, box);  // teleported
    }
    if (changed) ++m_updates_done;
    unlink(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = mn;
    proxy->m_aabbMax = mx;
    proxy->stage = m_stageCurrent;
    link(proxy, m_stageRoots[m_stageCurrent]);
    moving.update(*proxy);
    if (!changed) return;
    m_needcleanup = true;
    pairWithFixed(*proxy);
    MovingPairs pairs(*this);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, pairs);
}

void Broadphase::pairWithFixed(btDbvtProxy& moved) {
    const btVector3 lo = moved.leaf->volume.Mins(), hi = moved.leaf->volume.Maxs();
    const ObjectClass movedClass = classify(static_cast<const btCollisionObject*>(moved.m_clientObject));
    auto pair = [&](const MemberRecord& r) {
        // A collider's class is in its record; a body's can change in the set, so the pair
        // cache's filter reads it from the body.
        if (r.collider && !filter->mayPair(movedClass, ObjectClass{r.layer, r.trigger, false, r.fixedKind})) return;
        m_paircache->addOverlappingPair(const_cast<btDbvtProxy*>(fixed.proxyOf(r)), &moved);
        ++m_newpairs;
    };
    fixed.overlapping(lo, hi, kPairGridCells, pairNodes, pair);
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& mn, const btVector3& mx, int shapeType, void* user,
                                           int group, int mask, btDispatcher* d) {
    btBroadphaseProxy* p = btDbvtBroadphase::createProxy(mn, mx, shapeType, user, group, mask, d);
    moving.add(*static_cast<btDbvtProxy*>(p));  // a new proxy starts in the moving set
    return p;
}

void Broadphase::destroyProxy(btBroadphaseProxy* p, btDispatcher* d) {
    auto* proxy = static_cast<btDbvtProxy*>(p);
    if (proxy->stage == STAGECOUNT)
        fixed.leave(*proxy);
    else
        moving.remove(*proxy);
    btDbvtBroadphase::destroyProxy(p, d);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* d) {
    // The pair update moves the proxies of the stage after the current one, untouched for two
    // steps, into the fixed set.
    joining.clear();
    for (const btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        joining.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(d);
    for (const btDbvtProxy* p : joining) {
        moving.remove(*p);
        fixed.join(*p);
    }
    fixed.refresh();
}

}  // namespace sl
