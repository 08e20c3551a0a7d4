// The moving set's cells, kept in step with Bullet's broadphase.
#include "engine/physics/moving_index.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sl {

namespace {
// Stored as `cx` of an entry on the wide list. cellOf() stays within a billion either way, so no
// real cell can equal it.
constexpr int kWide = INT_MIN;
}  // namespace

MovingSetIndex::MovingSetIndex() : heads_(static_cast<size_t>(kSide * kSide), -1) {}

int MovingSetIndex::cellOf(float v) {
    // Far-flung or broken coordinates land in the outermost cells instead of overflowing.
    const float c = std::floor(v * (1.0f / kCell));
    // Written as a negated comparison so that NaN, which fails every comparison, lands here too.
    // The two limits lie 2e9 apart, so a query's subtraction of one cell from another still fits
    // an int.
    if (!(c > -1e9f)) return -1000000000;
    if (!(c < 1e9f)) return 1000000000;
    return static_cast<int>(c);
}

void MovingSetIndex::takeBox(Entry& e, const btDbvtProxy& p) {
    for (int k = 0; k < 3; ++k) {
        e.mn[k] = p.m_aabbMin[k];
        e.mx[k] = p.m_aabbMax[k];
    }
}

int MovingSetIndex::slotOf(const btDbvtProxy& p) const {
    const auto id = static_cast<size_t>(p.m_uniqueId);
    if (p.m_uniqueId < 0 || id >= slots_.size()) return -1;
    const int slot = slots_[id];
    // The id alone is not enough: the entry must also point back at this very proxy.
    return slot >= 0 && entries_[static_cast<size_t>(slot)].proxy == &p ? slot : -1;
}

// Expects a proxy that is not in the set: a second add would leave its first entry linked with no
// id leading to it.
void MovingSetIndex::add(const btDbvtProxy& p) {
    int slot;
    if (free_.empty()) {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    entries_[static_cast<size_t>(slot)].proxy = &p;
    // Records run parallel to the entries by slot. Growing either vector may move its storage,
    // which is why pointers handed to a visitor last only until the next join.
    records_.resize(entries_.size());
    records_[static_cast<size_t>(slot)] = recordOf(static_cast<btCollisionObject*>(p.m_clientObject));
    // Bullet numbers its proxies one after another, so the table grows with the proxies ever made.
    const auto id = static_cast<size_t>(std::max(p.m_uniqueId, 0));
    if (id >= slots_.size()) slots_.resize(id + 1, -1);
    slots_[id] = slot;
    place(slot);
}

void MovingSetIndex::update(const btDbvtProxy& p) {
    const int slot = slotOf(p);
    if (slot < 0) return;
    Entry& e = entries_[static_cast<size_t>(slot)];
    // Only records with a closed form carry a pose of their own; the others read the live object.
    if (MemberRecord& r = records_[static_cast<size_t>(slot)]; r.form.kind != exact::Form::None)
        r.pose = static_cast<const btCollisionObject*>(p.m_clientObject)->getWorldTransform();
    const bool wide = p.m_aabbMax.x() - p.m_aabbMin.x() > kCell || p.m_aabbMax.z() - p.m_aabbMin.z() > kCell;
    // Lists depend on the low corner alone, so a move within the cell needs no relinking. A corner
    // going from 3.1 to 3.9 stays in cell 1; at 4.1 it is in cell 2 and the entry changes lists.
    if (!wide && e.cx != kWide && cellOf(p.m_aabbMin.x()) == e.cx && cellOf(p.m_aabbMin.z()) == e.cz) {
        takeBox(e, p);
        return;  // the usual step: a few centimetres within its cell
    }
    // Unlinking comes first because it needs the old cell and links, which place() overwrites.
    unplace(slot);
    place(slot);
}

void MovingSetIndex::remove(const btDbvtProxy& p) {
    const int slot = slotOf(p);
    if (slot < 0) return;
    unplace(slot);
    entries_[static_cast<size_t>(slot)].proxy = nullptr;
    // The blank record drops its pointers and is no longer alive; the slot itself stays, so other
    // entries' indices hold.
    records_[static_cast<size_t>(slot)] = MemberRecord{};
    free_.push_back(slot);
    slots_[static_cast<size_t>(p.m_uniqueId)] = -1;
}

void MovingSetIndex::place(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    takeBox(e, *e.proxy);
    e.prev = e.next = -1;
    // Height doesn't count, as the cells lie on the ground. Keeping listed boxes within one cell's
    // width is what lets a query look just one cell below its own low corner.
    if (e.mx[0] - e.mn[0] > kCell || e.mx[2] - e.mn[2] > kCell) {
        e.cx = e.cz = kWide;
        wide_.push_back(slot);
        return;
    }
    e.cx = cellOf(e.mn[0]);
    e.cz = cellOf(e.mn[2]);
    // New entries go to the front of the list. The bucket wraps, so cell 64 shares a list with
    // cell 0 and `cx`, `cz` tell them apart.
    int& head = heads_[bucket(e.cx, e.cz)];
    e.next = head;
    if (head >= 0) entries_[static_cast<size_t>(head)].prev = slot;
    head = slot;
}

void MovingSetIndex::unplace(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (e.cx == kWide) {
        wide_.erase(std::find(wide_.begin(), wide_.end(), slot));
        return;
    }
    // No predecessor means the entry is the head, so the bucket itself must move on to the next
    // one.
    if (e.prev >= 0)
        entries_[static_cast<size_t>(e.prev)].next = e.next;
    else
        heads_[bucket(e.cx, e.cz)] = e.next;
    if (e.next >= 0) entries_[static_cast<size_t>(e.next)].prev = e.prev;
    e.prev = e.next = -1;
}

}  // namespace sl
