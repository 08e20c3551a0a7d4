// Private to engine/physics: a compact copy of the broadphase's fixed set for rays, that is
// everything that has stood still for two steps (the level, resting triggers, sleeping bodies).
// Bullet keeps that set as a tree of separately allocated nodes, and a box a ray passes costs a
// node, a proxy, the collision object and its shape: about seven cache lines, spread over the
// heap. A level of a few hundred boxes then outgrows the core's cache once enough soldiers look
// across it in one step, and every ray pays for the misses. Here a box costs a few bytes in a
// grid cell's list and a compact box, and a record holding its pose and sizes once a ray
// reaches it; rays walk the grid, and gathers too wide for it walk a tree of 32-byte nodes,
// each next to its sibling.
#pragma once

#include "engine/physics/bullet_internal.h"
#include "engine/physics/member_record.h"
#include "engine/physics/moving_index.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <new>
#include <vector>

namespace sl {

// A tree node: an internal node's children sit side by side at `first`; a leaf holds one record.
struct alignas(32) FixedNode {
    float mn[3];
    int first;
    float mx[3];
    int leaf;  // 1 on a leaf, whose `first` is its record
};

// Storage on cache lines, so that a node's two children, side by side, share one.
template <class T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <class U>
    explicit LineAllocator(const LineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
    template <class U>
    bool operator==(const LineAllocator<U>&) const {
        return true;
    }
};
using FixedNodes = std::vector<FixedNode, LineAllocator<FixedNode>>;

class FixedSetIndex {
public:
    // Bullet moved `p` into the fixed set, or is about to take it out (a new box, or removal).
    void join(const btDbvtProxy& p);
    void leave(const btDbvtProxy& p);
    // Rebuilds the tree once enough has joined or left since it was built. Called once a step,
    // after the set has changed for that step.
    void refresh();

    const MemberRecord& record(int i) const { return records_[static_cast<size_t>(i)]; }
    // Members that joined since the tree was built: walked one by one.
    size_t looseBegin() const { return built_; }
    size_t size() const { return records_.size(); }
    // A record's box, as Bullet holds it.
    const btVector3& boxMin(const MemberRecord& r) const { return boxes_[indexOf(r)].mn; }
    const btVector3& boxMax(const MemberRecord& r) const { return boxes_[indexOf(r)].mx; }
    const btDbvtProxy* proxyOf(const MemberRecord& r) const { return proxies_[indexOf(r)]; }

    // Calls `visit(record)` for every live member whose box overlaps [mn, mx]: through the grid
    // when the box covers at most `maxGridCells` of its cells, else through the tree.
    template <class F>
    void overlapping(const btVector3& mn, const btVector3& mx, int maxGridCells, std::vector<int>& stack,
                     F&& visit) const;
    // The same through the grid only, or false (nothing visited) when [mn, mx] spans more than
    // `maxCells` of its cells: then the tree is the quicker way.
    template <class F>
    bool overlappingInGrid(const btVector3& mn, const btVector3& mx, int maxCells, F&& visit) const;

    // Walks the grid along the segment from `origin` along the unit `dir` for `length`, cell by
    // cell from the near end, calling `visit(record)` for each live member the segment enters
    // before `closest()`, the closest hit so far: `entry(mn, mx)` says where it enters a box.
    // The wide members come first. A member over several cells is visited from the cell where
    // the segment enters it, and the walk stops at the first cell past the closest hit. False,
    // with nothing visited, when there is no grid.
    template <class Entry, class Closest, class F>
    bool alongSegment(const btVector3& origin, const btVector3& dir, float length, Entry&& entry, Closest&& closest,
                      F&& visit) const;

private:
    struct Box {
        btVector3 mn, mx;
    };
    // The built members again, on a grid across the ground (x and z): a move's box or a short
    // probe reaches one to four cells and a handful of members in a few cache lines, where the
    // tree takes a dozen nodes on a path nobody can guess.
    struct Grid {
        float x0 = 0, z0 = 0, inv = 0;  // corner and cells per metre
        int nx = 0, nz = 0;
        std::vector<int> start;  // cell c's members are items[start[c] .. start[c + 1])
        std::vector<int> items;
        std::vector<int> wide;  // members over too many cells to list (the ground)
        int cellX(float x) const { return std::clamp(static_cast<int>((x - x0) * inv), 0, nx - 1); }
        int cellZ(float z) const { return std::clamp(static_cast<int>((z - z0) * inv), 0, nz - 1); }
    };

    size_t indexOf(const MemberRecord& r) const { return static_cast<size_t>(&r - records_.data()); }
    void rebuild();
    void fill(size_t node, size_t begin, size_t end);
    void grid();

    FixedNodes nodes_;                         // the root, a spare, then the children in pairs from an even index
    std::vector<MemberRecord> records_;        // the tree's leaves in tree order, then the loose ones
    std::vector<Box> boxes_;                   // each record's box
    std::vector<const btDbvtProxy*> proxies_;  // each record's proxy; null once it has left
    Grid grid_;
    size_t built_ = 0;  // records in the tree
    size_t dead_ = 0;   // records that have left since the build
    // Rebuild scratch, kept so that a rebuild allocates only when the set has grown.
    std::vector<size_t> order_;
    std::vector<MemberRecord> newRecords_;
    std::vector<Box> newBoxes_;
    std::vector<const btDbvtProxy*> newProxies_;
    std::vector<float> gridScratch_;
    std::vector<int> gridNext_;
};

template <class F>
void FixedSetIndex::overlapping(const btVector3& mn, const btVector3& mx, int maxGridCells, std::vector<int>& stack,
                                F&& visit) const {
    if (overlappingInGrid(mn, mx, maxGridCells, visit)) return;
    auto overlaps = [&](const float* bmn, const float* bmx) { return boxesOverlap(bmn, bmx, mn, mx); };
    stack.clear();
    if (!nodes_.empty() && overlaps(nodes_[0].mn, nodes_[0].mx)) stack.push_back(0);
    while (!stack.empty()) {
        const FixedNode& n = nodes_[static_cast<size_t>(stack.back())];
        stack.pop_back();
        if (n.leaf) {
            if (const MemberRecord& r = records_[static_cast<size_t>(n.first)]; r.alive) visit(r);
            continue;
        }
        const FixedNode& a = nodes_[static_cast<size_t>(n.first)];
        const FixedNode& b = nodes_[static_cast<size_t>(n.first) + 1];
        if (overlaps(b.mn, b.mx)) stack.push_back(n.first + 1);
        if (overlaps(a.mn, a.mx)) stack.push_back(n.first);
    }
    for (size_t i = built_; i < records_.size(); ++i) {
        const Box& b = boxes_[i];
        if (records_[i].alive && overlaps(b.mn.m_floats, b.mx.m_floats)) visit(records_[i]);
    }
}

template <class F>
bool FixedSetIndex::overlappingInGrid(const btVector3& mn, const btVector3& mx, int maxCells, F&& visit) const {
    const Grid& g = grid_;
    if (g.nx == 0) return built_ == records_.size();  // an empty build: only loose members
    const int ax = g.cellX(mn.x()), bx = g.cellX(mx.x()), az = g.cellZ(mn.z()), bz = g.cellZ(mx.z());
    if ((bx - ax + 1) * (bz - az + 1) > maxCells) return false;
    // The box first: it sits in a compact array, the record in two cache lines of its own.
    auto overlaps = [&](size_t i) { return boxesOverlap(boxes_[i].mn.m_floats, boxes_[i].mx.m_floats, mn, mx); };
    for (int w : g.wide)
        if (const size_t i = static_cast<size_t>(w); overlaps(i) && records_[i].alive) visit(records_[i]);
    for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x) {
            const size_t c = static_cast<size_t>(z * g.nx + x);
            for (int k = g.start[c]; k < g.start[c + 1]; ++k) {
                const size_t i = static_cast<size_t>(g.items[static_cast<size_t>(k)]);
                if (!overlaps(i) || !records_[i].alive) continue;
                // A member over several of these cells is visited from the first of them only:
                // the one holding the near corner of where it and the box overlap.
                const Box& b = boxes_[i];
                if (g.cellX(std::max(b.mn.x(), mn.x())) != x || g.cellZ(std::max(b.mn.z(), mn.z())) != z) continue;
                visit(records_[i]);
            }
        }
    for (size_t i = built_; i < records_.size(); ++i)
        if (overlaps(i) && records_[i].alive) visit(records_[i]);
    return true;
}

template <class Entry, class Closest, class F>
bool FixedSetIndex::alongSegment(const btVector3& origin, const btVector3& dir, float length, Entry&& entry,
                                 Closest&& closest, F&& visit) const {
    const Grid& g = grid_;
    if (g.nx == 0) return false;
    // Where a cell's members are entered, against the stretch of the segment over the cell.
    // Rounding at a cell's edge can put an entry on either side of it: it is then taken from
    // both cells, and the walk goes on just past the closest hit.
    constexpr float kEdgeSlack = 1e-3f;
    auto consider = [&](size_t i, float from, float to) {
        const float t = entry(boxes_[i].mn.m_floats, boxes_[i].mx.m_floats);
        if (t < closest() && t >= from - kEdgeSlack && t <= to + kEdgeSlack && records_[i].alive) visit(records_[i]);
    };
    auto cellMembers = [&](int x, int z, float from, float to) {
        if (x < 0 || x >= g.nx || z < 0 || z >= g.nz) return;
        const size_t c = static_cast<size_t>(z * g.nx + x);
        for (int k = g.start[c]; k < g.start[c + 1]; ++k)
            consider(static_cast<size_t>(g.items[static_cast<size_t>(k)]), from, to);
    };
    for (int w : g.wide) consider(static_cast<size_t>(w), -INFINITY, INFINITY);
    // The part of the segment over the grid, on the ground (x and z): every listed member lies
    // within the grid's cells.
    const float cell = 1.0f / g.inv;
    const float o[2] = {origin.x(), origin.z()}, d[2] = {dir.x(), dir.z()};
    const float lo[2] = {g.x0, g.z0};
    const float hi[2] = {g.x0 + static_cast<float>(g.nx) * cell, g.z0 + static_cast<float>(g.nz) * cell};
    float t0 = 0, t1 = length;
    for (int a = 0; a < 2; ++a) {
        if (d[a] == 0) {
            if (o[a] < lo[a] || o[a] > hi[a]) return true;
            continue;
        }
        float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1) return true;
    int x = g.cellX(o[0] + d[0] * t0), z = g.cellZ(o[1] + d[1] * t0);
    const int sx = d[0] > 0 ? 1 : -1, sz = d[1] > 0 ? 1 : -1;
    // Where the segment crosses into the next column and row, and how far apart those crossings are.
    auto crossing = [&](int a, int c, int s) {
        return d[a] == 0 ? INFINITY : (lo[a] + static_cast<float>(c + (s > 0)) * cell - o[a]) / d[a];
    };
    float nextX = crossing(0, x, sx), nextZ = crossing(1, z, sz);
    const float stepX = d[0] == 0 ? INFINITY : cell / std::abs(d[0]);
    const float stepZ = d[1] == 0 ? INFINITY : cell / std::abs(d[1]);
    // The first cell also holds what the segment starts in (entered at 0, or before the grid).
    for (float enter = -INFINITY; enter <= t1 && enter < closest() + kEdgeSlack;) {
        const float leave = std::min(nextX, nextZ);
        cellMembers(x, z, enter, leave);
        const bool alongX = nextX < nextZ;
        // Through a corner, rounding can put the segment in the cell beside it that the walk
        // steps over: that one is walked too.
        if (std::abs(nextX - nextZ) < kEdgeSlack)
            alongX ? cellMembers(x, z + sz, -INFINITY, INFINITY) : cellMembers(x + sx, z, -INFINITY, INFINITY);
        if (alongX) {
            enter = nextX;
            nextX += stepX;
            if ((x += sx) < 0 || x >= g.nx) break;
        } else {
            enter = nextZ;
            nextZ += stepZ;
            if ((z += sz) < 0 || z >= g.nz) break;
        }
    }
    return true;
}

struct PairFilter;

// Bullet's broadphase, telling the indexes whenever its sets change. Every way into the fixed
// set goes through the step's pair update (a proxy left alone for two steps moves there), and
// every way out through a new box or a removal; a proxy is in the moving set otherwise.
struct Broadphase final : btDbvtBroadphase {
    FixedSetIndex fixed;
    MovingSetIndex moving;
    std::vector<const btDbvtProxy*> joining;
    const PairFilter* filter = nullptr;  // the pair cache's, to leave out pairs the copy can judge
    std::vector<int> pairNodes;          // tree walk scratch for the pairs of a moved proxy

    btBroadphaseProxy* createProxy(const btVector3& mn, const btVector3& mx, int shapeType, void* user, int group,
                                   int mask, btDispatcher* d) override;
    void setAabb(btBroadphaseProxy* p, const btVector3& mn, const btVector3& mx, btDispatcher* d) override;
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* d) override;
    void calculateOverlappingPairs(btDispatcher* d) override;

private:
    void pairWithFixed(btDbvtProxy& moved);
};

}  // namespace sl
