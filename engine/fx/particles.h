// A short burst of small particles drawn with the renderer's own meshes (tinted, fading
// billboards or chips): dust, sparks, splinters, spray or blood where a shot lands. The
// particles are made once when the burst is created; each emission reuses them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/texture_source.h"

#include <vector>

namespace sl {

class MeshRenderer;

class ParticleBurst final : public Component {
    SL_COMPONENT(ParticleBurst)
public:
    int count = 8;             // particles per burst (fixed for the burst's life)
    float speed = 2.5f;        // launch speed along the surface normal, scene units per second
    float speedJitter = 0.5f;  // fraction of `speed` drawn at random per particle
    float spread = 0.6f;       // sideways share of the launch direction (0: straight out)
    float gravity = 4.0f;      // downward acceleration
    float drag = 2.0f;         // velocity lost per second, as a fraction
    float lifetime = 0.45f;    // seconds a particle lives
    float size = 0.05f;        // starting edge length
    float endSize = 0.12f;     // edge length at the end of its life
    Color color{0.55f, 0.5f, 0.42f, 0.9f};
    Color endColor{0.55f, 0.5f, 0.42f, 0.0f};
    bool billboard = true;     // quads that face the camera; chips (small boxes) otherwise
    TextureSource texture;     // on every particle (a soft glow for smoke and fire); none: flat
    bool emitOnEnable = true;  // a pooled burst plays each time it is taken

    static void describe(Describe<ParticleBurst>& d);
    void awake() override;
    void onEnable() override;
    void update() override;

    // Launches every particle from the object's position, out along its up axis.
    void emit();
    int alive() const;
    Vec3 particlePosition(int i) const { return parts_[size_t(i)].pos; }
    float particleAlpha(int i) const;

private:
    struct Particle {
        Object* obj = nullptr;
        MeshRenderer* renderer = nullptr;
        Vec3 pos{0}, vel{0};
        float age = 0;
        bool live = false;
    };
    void place(Particle& p);
    std::vector<Particle> parts_;
};

// A streak that flies from a muzzle to where a shot landed: a thin stretched box drawn unlit,
// moving fast and parking itself on arrival.
class Tracer final : public Component {
    SL_COMPONENT(Tracer)
public:
    float speed = 300.0f;  // scene units per second
    float length = 1.5f;   // streak length
    float width = 0.012f;
    Color color{1.0f, 0.85f, 0.45f, 0.85f};

    static void describe(Describe<Tracer>& d);
    void update() override;

    // Starts the streak along from -> to.
    void fly(Vec3 from, Vec3 to);
    bool flying() const { return flying_; }
    Vec3 head() const { return head_; }

private:
    Vec3 from_{0}, to_{0}, head_{0};
    bool flying_ = false;
};

void registerFxComponents();

}  // namespace sl
