/*
 * Folds the clock, then every root's tree depth first, into a hasher the caller owns. The number
 * depends on order as well as values, so component, field and child order must match between two
 * runs. Nothing resets the hasher, so further state can be folded in before or after.
 */
#include "engine/content/state_hash.h"

#include "engine/core/engine.h"

namespace sl {

void StateHasher::bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        value ^= b[i];
        value *= 1099511628211ull;
    }
}

namespace {

void hashFields(Component& c, StateHasher& h) {
    h.add(std::string_view(c.classInfo().name));
    h.add(c.enabled());
    for (const FieldInfo& f : c.classInfo().fields) {
        // Codecs are told apart by address, since each get() returns one static object. A field of
        // any other type, such as a component reference, adds nothing.
        const void* m = f.access(c);
        if (f.codec == &CodecFor<float>::get())
            h.add(*static_cast<const float*>(m));
        else if (f.codec == &CodecFor<int>::get())
            h.add(*static_cast<const int*>(m));
        else if (f.codec == &CodecFor<bool>::get())
            h.add(*static_cast<const bool*>(m));
        else if (f.codec == &CodecFor<double>::get())
            h.add(*static_cast<const double*>(m));
        else if (f.codec == &CodecFor<Vec2>::get())
            h.add(*static_cast<const Vec2*>(m));
        else if (f.codec == &CodecFor<Vec3>::get())
            h.add(*static_cast<const Vec3*>(m));
        else if (f.codec == &CodecFor<std::string>::get())
            h.add(std::string_view(*static_cast<const std::string*>(m)));
    }
}

void hashTree(const Object& o, StateHasher& h) {
    // Returning here drops the whole subtree, children included.
    if (o.destroyed() || !o.activeInHierarchy()) return;
    h.add(std::string_view(o.name()));
    h.add(o.position());
    h.add(o.rotation());
    for (auto& c : o.components())
        if (!c->classInfo().lookOnly) hashFields(*c, h);
    // The count keeps nesting visible: A holding B and C folds 2, 0, 0, while A holding B holding
    // C folds 1, 1, 0.
    h.add(o.childCount());
    for (const Object* ch : o.children()) hashTree(*ch, h);
}

}  // namespace

void hashWorldState(const Engine& engine, StateHasher& h) {
    h.add(engine.time().time);
    h.add(engine.time().frameCount);
    for (const Object* r : engine.allRoots()) hashTree(*r, h);
}

}  // namespace sl
