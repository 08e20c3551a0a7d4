// The fixed set's compact copy, kept in step with Bullet's broadphase.
#include "engine/physics/fixed_index.h"

#include "engine/physics/collider.h"

#include <algorithm>

namespace sl {

namespace {

// Past this many members joined or left since the last build, the tree is rebuilt: the loose
// ones cost every ray a box test each, and a dead leaf still costs the walk its node.
constexpr size_t kLooseLimit = 16;

}  // namespace

void FixedSetIndex::join(const btDbvtProxy& p) {
    auto* o = static_cast<btCollisionObject*>(p.m_clientObject);
    FixedRecord& r = records_.emplace_back();
    r.object = o;
    r.alive = true;
    // Only a collider without a body keeps its pose here: nothing moves it without a new box.
    // A body can be woken and moved inside a step before Bullet gives it its box, so its
    // record always reads the live object.
    if (o->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && o->getUserIndex() == kTagCollider) {
        r.form = exact::formOf(*o->getCollisionShape());
        if (r.form.kind != exact::Form::None) r.pose = o->getWorldTransform();
        const auto* cp = static_cast<const CollisionProxy*>(o->getUserPointer());
        if (Collider* c = cp->collider) {
            r.collider = c;
            r.owner = &c->object();
            r.body = c->attachedBody();
            r.layer = cp->layer;
            r.trigger = cp->kind == CollisionProxy::Trigger;
        }
    }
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
        nodes_.emplace_back();
        fill(0, 0, order_.size());
    }
    records_.swap(newRecords_);
    boxes_.swap(newBoxes_);
    proxies_.swap(newProxies_);
    built_ = records_.size();
    dead_ = 0;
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

void Broadphase::setAabb(btBroadphaseProxy* p, const btVector3& mn, const btVector3& mx, btDispatcher* d) {
    auto* proxy = static_cast<btDbvtProxy*>(p);
    if (proxy->stage == STAGECOUNT) fixed.leave(*proxy);
    btDbvtBroadphase::setAabb(p, mn, mx, d);
}

void Broadphase::destroyProxy(btBroadphaseProxy* p, btDispatcher* d) {
    auto* proxy = static_cast<btDbvtProxy*>(p);
    if (proxy->stage == STAGECOUNT) fixed.leave(*proxy);
    btDbvtBroadphase::destroyProxy(p, d);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* d) {
    // The pair update moves the proxies of the stage after the current one, untouched for two
    // steps, into the fixed set.
    joining.clear();
    for (const btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        joining.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(d);
    for (const btDbvtProxy* p : joining) fixed.join(*p);
    fixed.refresh();
}

}  // namespace sl
