// PhysicsWorld pairs and callbacks: after each step the touching pairs are read from Bullet's
// manifolds, compared with the last step's (enter / stay / exit) and delivered to the components
// of both sides, re-checking every collider between calls so a callback may destroy anything.
#include "engine/core/object.h"
#include "engine/physics/body.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/world_impl.h"

#include <algorithm>

namespace sl {

namespace {

// Contact points further apart than this do not count as touching. Bullet keeps points a little
// beyond zero distance so resting contacts do not flicker; triggers want real overlap.
constexpr float kContactTouch = 0.01f;
constexpr float kTriggerTouch = 0.0f;

uint64_t pairKey(Handle a, Handle b) {
    uint32_t x = std::min(a.index, b.index), y = std::max(a.index, b.index);
    return (static_cast<uint64_t>(x) << 32) | y;
}

template <class F>
void forEachLive(Object* o, F&& f) {
    if (!o || o->destroyed()) return;
    // Index loop: a callback may add components to the object.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (c->isActiveAndEnabled()) f(*c);
    }
}

Collider* liveCollider(Handle h) {
    auto* c = static_cast<Component*>(handles::get(h));
    return c ? static_cast<Collider*>(c) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ pairs and events

static Collider* colliderOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kTagCollider) {
        auto* p = static_cast<const CollisionProxy*>(o->getUserPointer());
        return p->collider;
    }
    if (o->getUserIndex() == kTagBody) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        if (s->direct) return s->members.empty() ? nullptr : s->members[0];
        if (index >= 0 && static_cast<size_t>(index) < s->members.size()) return s->members[static_cast<size_t>(index)];
    }
    return nullptr;
}

static Vec3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    if (auto* rb = btRigidBody::upcast(o))
        return toVec(rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition()));
    if (o->getUserIndex() == kTagCollider) {
        auto* p = static_cast<const CollisionProxy*>(o->getUserPointer());
        if (p->kind == CollisionProxy::Mover) return static_cast<CharacterMover*>(p->collider)->velocity();
    }
    return Vec3(0);
}

void PhysicsWorld::collectPairs() {
    events_.clear();
    auto& d = impl_->dispatcher;
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        float touch = trigger ? kTriggerTouch : kContactTouch;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > touch) continue;
            Collider* c0 = colliderOf(o0, pt.m_index0);
            Collider* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Handle h0 = c0->handle(), h1 = c1->handle();
            bool zeroIsA = h0.index < h1.index;
            uint64_t key = pairKey(h0, h1);
            auto it = pairs_.find(key);
            const bool fresh = it == pairs_.end();
            if (fresh) {
                // A contact that begins takes the entry of one that ended: touching starts
                // and stops all through a fight.
                if (!sparePairs_.empty()) {
                    auto node = std::move(sparePairs_.back());
                    sparePairs_.pop_back();
                    node.key() = key;
                    node.mapped() = Pair{};
                    it = pairs_.insert(std::move(node)).position;
                } else {
                    it = pairs_.try_emplace(key).first;
                }
            }
            Pair& pr = it->second;
            if (fresh) {
                pr.a = zeroIsA ? h0 : h1;
                pr.b = zeroIsA ? h1 : h0;
                ++c0->proxy_->pairs;
                ++c1->proxy_->pairs;
                pr.trigger = trigger;
            }
            Event* ev = nullptr;
            if (pr.seenStep != stepCount_) {
                EventType t = trigger ? (fresh ? EventType::TriggerEnter : EventType::TriggerStay)
                                      : (fresh ? EventType::ContactEnter : EventType::ContactStay);
                pr.seenStep = stepCount_;
                events_.push_back(Event{t, pr.a, pr.b, Contact{}});
                ev = &events_.back();
                ev->contactA.thisCollider = zeroIsA ? c0 : c1;
                ev->contactA.collider = zeroIsA ? c1 : c0;
                ev->contactA.object = &ev->contactA.collider->object();
                ev->contactA.body = ev->contactA.collider->attachedBody();
                btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                Vec3 v0 = velocityAt(o0, mid), v1 = velocityAt(o1, mid);
                ev->contactA.relativeVelocity = zeroIsA ? v0 - v1 : v1 - v0;
            } else if (!trigger) {
                // Another point of a pair already reported this step: find its event.
                for (auto e = events_.rbegin(); e != events_.rend(); ++e)
                    if (e->a == pr.a && e->b == pr.b) {
                        ev = &*e;
                        break;
                    }
            }
            if (!ev || trigger || ev->contactA.pointCount >= 4) continue;
            ContactPoint& cp = ev->contactA.points[static_cast<size_t>(ev->contactA.pointCount++)];
            cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from object 1 toward object 0.
            Vec3 n = toVec(pt.m_normalWorldOnB);
            cp.normal = zeroIsA ? n : -n;
            cp.separation = pt.getDistance();
        }
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seenStep != stepCount_) {
            events_.push_back(Event{it->second.trigger ? EventType::TriggerExit : EventType::ContactExit, it->second.a,
                                    it->second.b, Contact{}});
            it = retirePair(it);
        } else {
            ++it;
        }
    }
}

static Contact mirrored(const Contact& c) {
    Contact m;
    m.thisCollider = c.collider;
    m.collider = c.thisCollider;
    m.object = m.collider ? &m.collider->object() : nullptr;
    m.body = m.collider ? m.collider->attachedBody() : nullptr;
    m.pointCount = c.pointCount;
    for (int i = 0; i < c.pointCount; ++i) {
        m.points[static_cast<size_t>(i)] = c.points[static_cast<size_t>(i)];
        m.points[static_cast<size_t>(i)].normal = -c.points[static_cast<size_t>(i)].normal;
    }
    m.relativeVelocity = -c.relativeVelocity;
    return m;
}

// The objects that hear about a collider's events: its own and, if elsewhere, its body's.
template <class F>
static void forEachListener(Collider& c, F&& f) {
    Object* own = &c.object();
    forEachLive(own, f);
    if (Body* b = c.attachedBody(); b && &b->object() != own) forEachLive(&b->object(), f);
}

void PhysicsWorld::deliverPair(EventType type, Collider& a, Collider& b, const Contact* contactA) {
    Handle ha = a.handle(), hb = b.handle();
    auto stillThere = [&] { return liveCollider(ha) == &a && liveCollider(hb) == &b; };
    // a's listeners hear forA, then b's hear forB, each only while both colliders still exist
    // (a callback may destroy either).
    auto toBoth = [&](auto fn, auto& forA, auto& forB) {
        forEachListener(a, [&](Component& c) {
            if (stillThere()) (c.*fn)(forA);
        });
        if (stillThere())
            forEachListener(b, [&](Component& c) {
                if (stillThere()) (c.*fn)(forB);
            });
    };
    switch (type) {
        case EventType::TriggerEnter:
        case EventType::TriggerStay:
        case EventType::TriggerExit: {
            void (Component::*fn)(Collider&) = type == EventType::TriggerEnter  ? &Component::onTriggerEnter
                                               : type == EventType::TriggerStay ? &Component::onTriggerStay
                                                                                : &Component::onTriggerExit;
            toBoth(fn, b, a);
            break;
        }
        default: {
            void (Component::*fn)(const Contact&) = type == EventType::ContactEnter  ? &Component::onContactEnter
                                                    : type == EventType::ContactStay ? &Component::onContactStay
                                                                                     : &Component::onContactExit;
            Contact ca;
            if (contactA)
                ca = *contactA;
            else {
                ca.thisCollider = &a;
                ca.collider = &b;
                ca.object = &b.object();
                ca.body = b.attachedBody();
            }
            Contact cb = mirrored(ca);
            toBoth(fn, ca, cb);
            break;
        }
    }
}

void PhysicsWorld::deliverEvents() {
    auto& batch = impl_->delivering;
    batch.swap(events_);
    events_.clear();
    delivering_ = true;
    for (const Event& e : batch) {
        Collider* a = liveCollider(e.a);
        Collider* b = liveCollider(e.b);
        if (!a || !b) continue;
        bool exit = e.type == EventType::TriggerExit || e.type == EventType::ContactExit;
        // A collider switched off by an earlier callback of this batch has had its exits already.
        if (!exit && (!a->proxy_->collider || !b->proxy_->collider)) continue;
        if (exit || pairs_.count(pairKey(e.a, e.b))) deliverPair(e.type, *a, *b, exit ? nullptr : &e.contactA);
    }
    batch.clear();
    delivering_ = false;
}

PhysicsWorld::PairMap::iterator PhysicsWorld::retirePair(PairMap::iterator it) {
    auto next = std::next(it);
    for (Handle h : {it->second.a, it->second.b})
        if (Collider* c = liveCollider(h); c && c->proxy_->pairs > 0) --c->proxy_->pairs;
    sparePairs_.push_back(pairs_.extract(it));
    return next;
}

void PhysicsWorld::dropPairsOf(Collider& c, bool notify) {
    // Most colliders switched off touch nothing (a pooled body put back before it ever landed):
    // they skip the walk over every pair in the world.
    if (c.proxy_->pairs == 0) return;
    Handle h = c.handle();
    // Collect first: the exit callbacks may switch more colliders off, and so come back here
    // with a list of their own (one per depth, kept with its room).
    if (dropDepth_ >= dropLists_.size()) dropLists_.emplace_back().reserve(64);
    std::vector<Pair>& gone = dropLists_[dropDepth_];
    gone.clear();
    ++dropDepth_;
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{dropDepth_};
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a == h || it->second.b == h) {
            gone.push_back(it->second);
            it = retirePair(it);
        } else {
            ++it;
        }
    }
    if (!notify) return;
    for (const Pair& p : gone) {
        Collider* a = liveCollider(p.a);
        Collider* b = liveCollider(p.b);
        if (!a || !b) continue;
        Collider& other = a == &c ? *b : *a;
        EventType t = p.trigger ? EventType::TriggerExit : EventType::ContactExit;
        // The side going away hears about it only while its object is still active (its
        // collider alone was switched off); a destroyed or hidden object is past listening.
        bool ownSideListens = c.object().activeInHierarchy() && !c.object().destroyed();
        if (ownSideListens) {
            deliverPair(t, c, other, nullptr);
        } else if (p.trigger) {
            forEachListener(other, [&](Component& comp) { comp.onTriggerExit(c); });
        } else {
            Contact ct;
            ct.thisCollider = &other;
            ct.collider = &c;
            ct.object = &c.object();
            ct.body = c.attachedBody();
            forEachListener(other, [&](Component& comp) { comp.onContactExit(ct); });
        }
    }
}

}  // namespace sl
