// Private to engine/physics: the broadphase's moving set again (walking soldiers, bodies in
// motion), on a hash of small cells across the ground, for the gather at the start of a move.
// Bullet keeps that set as a tree whose nodes are allocated one by one and reshaped as soldiers
// walk; a gather walked a dozen of them, each a cache miss once a patrol outgrows the core's
// cache. Here a gather reads three rows of cell heads and the few entries near the mover, and
// each soldier it finds is tested from its record: a crowd's neighbours are then not a chain of
// Bullet's proxy, object, shape and collider, each a miss, for every soldier next to every other.
#pragma once

#include "engine/physics/member_record.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

namespace sl {

class MovingSetIndex {
public:
    MovingSetIndex();

    // `p` joined the moving set (a new proxy, or one woken out of the fixed set), its box
    // changed, or it left the set (for the fixed set, or removed). The box is read from `p`,
    // the pose from its collision object, which Bullet always places before it sets the box.
    void add(const btDbvtProxy& p);
    void update(const btDbvtProxy& p);
    void remove(const btDbvtProxy& p);

    // Calls `visit(record, boxMin, boxMax)` for every member whose box overlaps [mn, mx]. The
    // pointers stay valid until a member joins the set.
    template <class F>
    void overlapping(const btVector3& mn, const btVector3& mx, F&& visit) const;

private:
    static constexpr float kCell = 2.0f;  // a soldier's box fits one, with room to spare
    // Cells per side before the hash wraps round (128 m): the heads take 16 KB, and a patrol of
    // hundreds across a level seldom shares a list with a soldier far away, whose entry every
    // gather through that cell would read and turn down.
    static constexpr int kSide = 64;
    static constexpr int kMaxSpan = 8;  // cells per side past which a query tests every member
    struct Entry {
        float mn[3];
        int next;  // in its cell's list, or -1
        float mx[3];
        int prev;  // in its cell's list, or -1 when first (or wide, or free)
        const btDbvtProxy* proxy;
        int cx, cz;  // the cell of its box's low corner, unwrapped; cx is INT_MIN for a wide one
    };
    static int cellOf(float v);
    static size_t bucket(int cx, int cz) {
        return static_cast<size_t>((cz & (kSide - 1)) * kSide + (cx & (kSide - 1)));
    }
    static void takeBox(Entry& e, const btDbvtProxy& p);  // the box Bullet holds for `p`
    int slotOf(const btDbvtProxy& p) const;
    void place(int slot);  // into the list its box says
    void unplace(int slot);

    std::vector<Entry> entries_;
    std::vector<MemberRecord> records_;  // each entry's, by slot
    std::vector<int> free_;
    std::vector<int> heads_;  // first entry of each cell, or -1
    std::vector<int> wide_;   // entries wider than a cell, tested by every query
    std::vector<int> slots_;  // each proxy's entry, by Bullet's unique id; -1 for none
};

template <class F>
void MovingSetIndex::overlapping(const btVector3& mn, const btVector3& mx, F&& visit) const {
    auto overlaps = [&](const Entry& e) { return boxesOverlap(e.mn, e.mx, mn, mx); };
    // A member's low corner lies at most a cell below the query's for it to reach the query.
    const int ax = cellOf(mn.x() - kCell), bx = cellOf(mx.x()), az = cellOf(mn.z() - kCell), bz = cellOf(mx.z());
    if (bx - ax >= kMaxSpan || bz - az >= kMaxSpan) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (const Entry& e = entries_[i]; e.proxy && overlaps(e)) visit(records_[i], e.mn, e.mx);
        return;
    }
    for (int w : wide_)
        if (const Entry& e = entries_[static_cast<size_t>(w)]; overlaps(e))
            visit(records_[static_cast<size_t>(w)], e.mn, e.mx);
    for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x)
            for (int i = heads_[bucket(x, z)]; i >= 0;) {
                const Entry& e = entries_[static_cast<size_t>(i)];
                // The cells wrap round: a member far away can share this list.
                if (e.cx == x && e.cz == z && overlaps(e)) visit(records_[static_cast<size_t>(i)], e.mn, e.mx);
                i = e.next;
            }
}

}  // namespace sl
