/*
 * Moves two short-lived effects by game time: a burst of particles and a streak that flies between
 * two points. A burst creates its particle objects once, in awake(), and each emit() restarts that
 * same set, so firing again creates no objects. Its update() ages and moves the live ones, and
 * place() writes the result to their objects. For a streak, fly() sets the end points and update()
 * advances it until the distance is covered.
 */
#include "engine/fx/particles.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/fx/explosion.h"
#include "engine/fx/pool.h"
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

namespace sl {

void ParticleBurst::describe(Describe<ParticleBurst>& d) {
    d.SL_FIELD(count)
        .SL_FIELD(speed)
        .SL_FIELD(speedJitter)
        .SL_FIELD(spread)
        .SL_FIELD(gravity)
        .SL_FIELD(drag)
        .SL_FIELD(lifetime)
        .SL_FIELD(size)
        .SL_FIELD(endSize)
        .SL_FIELD(color)
        .SL_FIELD(endColor)
        .SL_FIELD(billboard)
        .SL_FIELD(texture)
        .SL_FIELD(emitOnEnable);
}

void ParticleBurst::awake() {
    // The particle set is sized and dressed here, so later changes to the count, billboard or
    // texture fields do not reach particles already made.
    count = std::clamp(count, 0, 64);
    parts_.resize(size_t(count));
    Engine& e = engine();
    for (Particle& p : parts_) {
        Object* o = e.createObject("Particle");
        o->setParent(&object(), false);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.kind = billboard ? MeshKind::Quad : MeshKind::Box;
        r->mesh.size = Vec3(1);
        r->billboard = billboard;
        r->texture = texture;
        r->lit = false;
        r->transparent = true;
        // Hidden until emit() places it for the first time.
        r->shown = false;
        p.obj = o;
        p.renderer = r;
    }
}

void ParticleBurst::onEnable() {
    if (emitOnEnable) emit();
}

// Restarts every particle, even those still in flight, so a second call cuts the previous burst
// short.
void ParticleBurst::emit() {
    Random& rnd = engine().random();
    const Vec3 origin = object().position();
    const Vec3 up = object().up(), right = object().right(), fwd = object().forward();
    for (Particle& p : parts_) {
        // The sideways part is added to a unit up vector: a spread of 1 tilts a particle by up to
        // 45 degrees along either axis, and about 55 when both are at their limit.
        const Vec3 side = right * rnd.range(-spread, spread) + fwd * rnd.range(-spread, spread);
        const float s = speed * (1.0f + rnd.range(-speedJitter, speedJitter));
        p.pos = origin;
        p.vel = normalizeSafe(up + side) * s;
        p.age = 0;
        p.live = true;
        place(p);
    }
}

// Repeats the fade that place() applies, so the two must change together. The index must lie
// within the set made in awake().
float ParticleBurst::particleAlpha(int i) const {
    const Particle& p = parts_[size_t(i)];
    if (!p.live) return 0;
    return lerp(color.a, endColor.a, clamp01(p.age / std::max(lifetime, 1e-4f)));
}

void ParticleBurst::place(Particle& p) {
    const float t = clamp01(p.age / std::max(lifetime, 1e-4f));
    const float edge = lerp(size, endSize, t);
    p.obj->setPosition(p.pos);
    // The particles live under the burst; cancel its scale so sizes stay in scene units.
    const Vec3 parentScale = object().lossyScale();
    // With a parent scale of 2, an edge of 0.5 is stored as 0.25 and still measures 0.5 in the
    // world. The floor keeps a parent scaled to zero from causing a division by zero.
    p.obj->setLocalScale(Vec3(edge / std::max(parentScale.x, 1e-4f), edge / std::max(parentScale.y, 1e-4f),
                              edge / std::max(parentScale.z, 1e-4f)));
    p.renderer->color = Color(lerp(color.r, endColor.r, t), lerp(color.g, endColor.g, t), lerp(color.b, endColor.b, t),
                              lerp(color.a, endColor.a, t));
    p.renderer->shown = true;
}

void ParticleBurst::update() {
    const float dt = engine().time().frameDelta;
    if (dt <= 0) return;
    // A drag of 2 over a 0.02 s frame keeps 0.96 of the velocity. The floor at 0 stops a long
    // frame from turning the particle around.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : parts_) {
        if (!p.live) continue;
        p.age += dt;
        if (p.age >= lifetime) {
            p.live = false;
            p.renderer->shown = false;
            continue;
        }
        p.vel = p.vel * keep - axis::up * (gravity * dt);
        p.pos += p.vel * dt;
        place(p);
    }
}

int ParticleBurst::alive() const {
    int n = 0;
    for (const Particle& p : parts_) n += p.live ? 1 : 0;
    return n;
}

// ------------------------------------------------------------------ tracer

void Tracer::describe(Describe<Tracer>& d) { d.SL_FIELD(speed).SL_FIELD(length).SL_FIELD(width).SL_FIELD(color); }

// End points closer than 0.001 count as no flight, and the streak stays hidden. The closing
// update() poses the streak at once, so it does not show at its previous place.
void Tracer::fly(Vec3 from, Vec3 to) {
    from_ = from;
    to_ = to;
    head_ = from;
    flying_ = distance(from, to) > 1e-3f;
    if (MeshRenderer* r = object().getComponent<MeshRenderer>()) {
        r->color = color;
        r->shown = flying_;
    }
    update();
}

void Tracer::update() {
    if (!flying_) return;
    const float dt = engine().time().frameDelta;
    const Vec3 dir = normalizeSafe(to_ - from_);
    const float total = distance(from_, to_);
    // Capped at the full distance, so the head stops on the target even when a frame's step would
    // overshoot it.
    const float travelled = std::min(distance(from_, head_) + speed * dt, total);
    head_ = from_ + dir * travelled;
    // The streak grows out of the start point: with length 3, after 1 unit the tail is still at 0,
    // and after 5 units it is at 2.
    const float tail = std::max(0.0f, travelled - length);
    const Vec3 tailPos = from_ + dir * tail;
    const float streak = std::max(travelled - tail, 1e-3f);
    // Position is the middle of the streak, since the scale stretches it both ways along z. Near
    // vertical flight lies almost parallel to the up axis, so another reference direction is used
    // there.
    object().setPositionAndRotation((head_ + tailPos) * 0.5f,
                                    lookRotation(dir, std::abs(dir.y) > 0.99f ? axis::forward : axis::up));
    object().setLocalScale(Vec3(width, width, streak));
    if (travelled >= total) {
        flying_ = false;
        if (MeshRenderer* r = object().getComponent<MeshRenderer>()) r->shown = false;
    }
}

void registerFxComponents() {
    auto& r = ClassRegistry::get();
    r.add<ObjectPool>();
    r.add<ParticleBurst>();
    r.add<Tracer>();
    r.add<ExplosionFx>();
}

}  // namespace sl
