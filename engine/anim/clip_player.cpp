/*
 * Blends the enabled clips of one object into a single pose per frame. Curves become bindings,
 * slots shared by the clips that drive the same property, which remember the value found at bind
 * time as a rest value. The control calls only change weights, fades, times and enabled flags;
 * advance steps those, then apply mixes the states into the bindings layer by layer and writes the
 * result to the objects. Finished once clips are halted only after that write, so their last frame
 * is seen.
 */
#include "engine/anim/clip_player.h"

#include "engine/anim/anim_system.h"
#include "engine/anim/state_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

namespace sl {

namespace detail {
Component* firstComponentOf(Object* o, const ClassInfo& cls);
}

void ClipPlayer::describe(Describe<ClipPlayer>& d) {
    d.SL_FIELD(clips).SL_FIELD(defaultClip).SL_FIELD(playAutomatically).SL_FIELD(wrapMode).SL_FIELD(unscaledTime);
    d.op("Play", &ClipPlayer::Play).op("CrossFade", &ClipPlayer::CrossFade).op("Stop", &ClipPlayer::Stop);
}

void registerAnimComponents() {
    ClassRegistry::get().add<ClipPlayer>();
    ClassRegistry::get().add<StateController>();
}

// ------------------------------------------------------------------ lifecycle

void ClipPlayer::awake() {
    WrapMode w;
    // Default is refused along with unknown names because wrapOf falls back to defaultWrap_. If
    // that were Default too, a clip would be clamped at its end but never halted.
    if (wrapModeFromName(wrapMode, w) && w != WrapMode::Default) {
        defaultWrap_ = w;
    } else {
        log::errorf("{}: ClipPlayer: wrapMode '{}' is not once, loop or clamp; using once", object().path(), wrapMode);
        defaultWrap_ = WrapMode::Once;
    }
    auto list = clips.clips;  // addClip may replace entries of the same name
    for (auto& c : list)
        if (c) addClip(c);
    // Until this is set addClip leaves binding alone, so the loop below binds every clip in one
    // go, including those added by code before awake.
    bound_ = true;
    for (ClipState& s : states_) bindState(s);
}

void ClipPlayer::start() {
    if (playAutomatically && !defaultClip.empty()) play(defaultClip);
}

void ClipPlayer::onEnable() { AnimSystem::of(engine()).add(this); }

void ClipPlayer::onDisable() {
    if (AnimSystem* s = engine().service<AnimSystem>()) s->remove(this);
}

// Replacing a clip keeps its ClipState, so time, weight, speed, layer and the enabled flag carry
// over; only the wrap mode and bindings are taken anew. Adding a new name may reallocate states_,
// which invalidates pointers handed out earlier by state().
void ClipPlayer::addClip(std::shared_ptr<const AnimClip> clip) {
    if (!clip) return;
    int i = findState(clip->name);
    ClipState* s;
    if (i >= 0) {
        s = &states_[size_t(i)];
    } else {
        states_.emplace_back();
        s = &states_.back();
    }
    s->clip_ = std::move(clip);
    s->wrapMode = s->clip_->wrap;
    s->bindings_.clear();
    if (bound_) bindState(*s);
}

// ------------------------------------------------------------------ binding

void ClipPlayer::bindState(ClipState& s) {
    s.bindings_.clear();
    // A failed curve still pushes its -1: apply uses the same index for bindings_ and the clip's
    // curves, so the two lists must stay parallel.
    for (const AnimCurve& c : s.clip_->curves) s.bindings_.push_back(bindCurve(c));
}

// Finds or creates the slot for a curve's target and returns its index, or -1 if it can't be
// driven. When the slot already exists, the rest value read here is dropped, so a clip added while
// another plays doesn't take an animated value for the rest pose.
int ClipPlayer::bindCurve(const AnimCurve& c) {
    Object* target = c.path.empty() ? &object() : object().findChild(c.path);
    auto fail = [&](const std::string& why) {
        log::once(fmt::format("anim.bind.{}.{}.{}", object().path(), c.path, c.fieldName), log::Level::Warn,
                  fmt::format("{}: ClipPlayer: a curve on '{}' is skipped: {}", object().path(), c.path, why));
        return -1;
    };
    if (!target) return fail("no child '" + c.path + "'");

    Binding b;
    b.property = c.property;
    b.object = target->handle();
    switch (c.property) {
        case AnimCurve::Property::Position:
            b.rest = Vec4(target->localPosition(), 0);
            break;
        case AnimCurve::Property::Scale:
            b.rest = Vec4(target->localScale(), 0);
            break;
        case AnimCurve::Property::Rotation: {
            Quat q = target->localRotation();
            b.rest = Vec4(q.x, q.y, q.z, q.w);
            break;
        }
        case AnimCurve::Property::Active:
            // Stored as 1 or 0 so that it can be blended like a number; apply turns it back into a
            // flag at 0.5.
            b.rest = Vec4(target->activeSelf() ? 1.0f : 0.0f, 0, 0, 0);
            break;
        case AnimCurve::Property::Field: {
            const ClassInfo* cls = ClassRegistry::get().find(c.className);
            if (!cls) return fail("no component class '" + c.className + "'");
            const FieldInfo* f = cls->field(c.fieldName);
            if (!f) return fail("'" + c.className + "' has no field '" + c.fieldName + "'");
            // Codecs are compared by address to prove the field's type. The casts to float* below
            // and in apply depend on this check.
            if (f->codec != &CodecFor<float>::get())
                return fail("'" + c.className + "." + c.fieldName + "' is not a float field");
            Component* comp = detail::firstComponentOf(target, *cls);
            if (!comp) return fail("no " + c.className + " on '" + target->path() + "'");
            // Handles are kept instead of pointers, so apply can notice that an object or
            // component has gone.
            b.component = comp->handle();
            b.field = f;
            b.rest = Vec4(*static_cast<float*>(f->access(*comp)), 0, 0, 0);
            break;
        }
    }
    // For properties other than Field, field and component keep their defaults on both sides, so
    // one comparison serves every kind of curve.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& o = bindings_[i];
        if (o.object == b.object && o.property == b.property && o.field == b.field && o.component == b.component)
            return int(i);
    }
    bindings_.push_back(b);
    return int(bindings_.size() - 1);
}

// ------------------------------------------------------------------ control

int ClipPlayer::findState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].clip_->name == name) return int(i);
    return -1;
}

void ClipPlayer::unknownClip(std::string_view name) const {
    log::once(fmt::format("anim.unknown.{}.{}", object().path(), name), log::Level::Warn,
              fmt::format("{}: ClipPlayer has no clip '{}'", object().path(), name));
}

ClipState* ClipPlayer::state(std::string_view name) {
    int i = findState(name);
    if (i < 0) {
        unknownClip(name);
        return nullptr;
    }
    return &states_[size_t(i)];
}

const ClipState* ClipPlayer::state(std::string_view name) const {
    int i = findState(name);
    if (i < 0) {
        unknownClip(name);
        return nullptr;
    }
    return &states_[size_t(i)];
}

namespace {
// The flag and the rate come in by reference because they are private to ClipState and this free
// function is no friend of it. The objects keep the pose last written; nothing is put back to rest
// here.
void halt(ClipState& s, bool& enabled, float& fadeRate) {
    enabled = false;
    fadeRate = 0;
    s.time = 0;
    s.weight = 0;
}
}  // namespace

void ClipPlayer::stopOthers(const ClipState& keep, PlayMode mode, float fadeLength) {
    for (ClipState& o : states_) {
        if (&o == &keep || !o.enabled_) continue;
        if (mode == PlayMode::StopSameLayer && o.layer != keep.layer) continue;
        if (fadeLength > 0 && o.weight > 0) {
            o.fadeTarget_ = 0;
            // The rate starts from the current weight, so an interrupted fade still reaches 0 on
            // time: weight 0.5 over 0.25 s gives 2 per second.
            o.fadeRate_ = o.weight / fadeLength;
            o.stopWhenFaded_ = true;
        } else {
            halt(o, o.enabled_, o.fadeRate_);
        }
    }
}

// Does not touch the time. A halted clip starts at 0 because halt rewound it, while one already
// playing carries on. To play a once clip backwards from its end, the caller must set the time to
// the length first, or it counts as finished on the next advance.
bool ClipPlayer::play(std::string_view name, PlayMode mode) {
    ClipState* s = state(name);
    if (!s) return false;
    s->enabled_ = true;
    s->weight = 1;
    s->fadeRate_ = 0;
    s->stopWhenFaded_ = false;
    stopOthers(*s, mode, 0);
    return true;
}

bool ClipPlayer::play() {
    if (defaultClip.empty()) return false;
    return play(defaultClip);
}

bool ClipPlayer::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
    ClipState* s = state(name);
    if (!s) return false;
    // A clip that is still fading out keeps its weight and turns round from there, without a jump.
    if (!s->enabled_) s->weight = 0;
    s->enabled_ = true;
    s->stopWhenFaded_ = false;
    if (fadeLength > 0 && s->weight < 1) {
        s->fadeTarget_ = 1;
        // From weight 0.4 over 0.3 s this is 0.6 / 0.3, or 2 per second, reaching 1 just as the
        // fade ends.
        s->fadeRate_ = (1 - s->weight) / fadeLength;
    } else {
        s->weight = 1;
        s->fadeRate_ = 0;
    }
    stopOthers(*s, mode, fadeLength);
    return true;
}

void ClipPlayer::stop() {
    for (ClipState& s : states_) halt(s, s.enabled_, s.fadeRate_);
}

void ClipPlayer::stop(std::string_view name) {
    if (ClipState* s = state(name)) halt(*s, s->enabled_, s->fadeRate_);
}

void ClipPlayer::rewind() {
    for (ClipState& s : states_) s.time = 0;
}

void ClipPlayer::rewind(std::string_view name) {
    if (ClipState* s = state(name)) s->time = 0;
}

bool ClipPlayer::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const ClipState& s) { return s.enabled_; });
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    // Uses findState instead of state(), so asking about an unknown name logs nothing.
    int i = findState(name);
    return i >= 0 && states_[size_t(i)].enabled_;
}

// ------------------------------------------------------------------ time and pose

void ClipPlayer::advance(float dt) {
    bool any = false;
    for (ClipState& s : states_) {
        if (!s.enabled_) continue;
        any = true;
        if (s.fadeRate_ > 0) {
            s.weight = moveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * dt);
            // The exact comparison relies on moveTowards landing on the target instead of passing
            // it.
            if (s.weight == s.fadeTarget_) {
                s.fadeRate_ = 0;
                if (s.fadeTarget_ == 0 && s.stopWhenFaded_) {
                    halt(s, s.enabled_, s.fadeRate_);
                    continue;
                }
            }
        }
        s.time += s.speed * dt;
        float len = s.clip_->length;
        switch (wrapOf(s)) {
            case WrapMode::Loop:
                if (len > 0) {
                    // fmod keeps the sign, hence the correction for backward play: with length 2,
                    // a time of -0.5 becomes 1.5. A length of 0 is kept away because fmod would
                    // give NaN.
                    s.time = std::fmod(s.time, len);
                    if (s.time < 0) s.time += len;
                } else {
                    s.time = 0;
                }
                break;
            case WrapMode::Clamp:
            case WrapMode::Once:
            case WrapMode::Default:
                s.time = std::clamp(s.time, 0.0f, len);
                break;
        }
    }
    // A player with nothing enabled writes nothing, leaving the nodes free for other code to move.
    if (!any) return;
    apply();
    // A once clip shows its last frame, then stops and rewinds.
    for (ClipState& s : states_) {
        if (!s.enabled_ || wrapOf(s) != WrapMode::Once) continue;
        // The clamp above leaves the time at exactly 0 or the length, so plain comparisons find
        // the end. At speed 0 a clip parked there stays enabled and holds its pose.
        bool atEnd = s.speed >= 0 ? s.time >= s.clip_->length : s.time <= 0;
        if (atEnd && s.speed != 0) halt(s, s.enabled_, s.fadeRate_);
    }
}

void ClipPlayer::sample() { apply(); }

void ClipPlayer::apply() {
    if (bindings_.empty()) return;
    for (Binding& b : bindings_) {
        b.acc = Vec4(0);
        b.remaining = 1;
        b.layerSum = 0;
    }
    order_.clear();
    // An enabled clip at weight 0 still advances in time but takes no part in the blend.
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].enabled_ && states_[i].weight > 0) order_.push_back(int(i));
    if (order_.empty()) return;
    // Insertion sort: a handful of clips, stable, and no temporary buffer on the per-frame path.
    for (size_t i = 1; i < order_.size(); ++i) {
        // States 0, 1, 2 on layers 0, 1, 0 come out as 1, 0, 2.
        int v = order_[i];
        size_t j = i;
        for (; j > 0 && states_[size_t(order_[j - 1])].layer < states_[size_t(v)].layer; --j) order_[j] = order_[j - 1];
        order_[j] = v;
    }

    // Layer by layer from the top: each layer takes its share of what the layers above left,
    // clips within a layer share it by weight.
    for (size_t g = 0; g < order_.size();) {
        size_t end = g;
        int layer = states_[size_t(order_[g])].layer;
        while (end < order_.size() && states_[size_t(order_[end])].layer == layer) ++end;
        // Weights are summed per binding before any share is taken, because clips on one layer
        // need not drive the same properties.
        for (size_t k = g; k < end; ++k) {
            const ClipState& s = states_[size_t(order_[k])];
            for (int bi : s.bindings_)
                if (bi >= 0) bindings_[size_t(bi)].layerSum += s.weight;
        }
        for (size_t k = g; k < end; ++k) {
            const ClipState& s = states_[size_t(order_[k])];
            for (size_t ci = 0; ci < s.bindings_.size(); ++ci) {
                int bi = s.bindings_[ci];
                if (bi < 0) continue;
                Binding& b = bindings_[size_t(bi)];
                if (b.remaining <= 0) continue;
                // Weights 1 and 0.5 on one layer sum to 1.5 and get 2/3 and 1/3. A lone weight of
                // 0.25 is divided by 1, not by itself, so it stays 0.25 and leaves the rest to
                // lower layers.
                float w = b.remaining * s.weight / std::max(b.layerSum, 1.0f);
                Vec4 v = s.clip_->curves[ci].sample(s.time);
                // q and -q are the same rotation, but summing opposite signs would cancel them
                // out, so the sample is flipped to the side of the running sum.
                if (b.property == AnimCurve::Property::Rotation && glm::dot(v, b.acc) < 0) v = -v;
                b.acc += v * w;
            }
        }
        // Done only after the whole layer is mixed, or later clips of that layer would get a
        // smaller share. A sum of 0.25 leaves 0.75 for the layers below; 1 or more leaves nothing.
        for (Binding& b : bindings_) {
            if (b.layerSum > 0) b.remaining -= b.remaining * std::min(b.layerSum, 1.0f);
            b.layerSum = 0;
        }
        g = end;
    }

    for (Binding& b : bindings_) {
        if (b.remaining >= 1) continue;  // no playing clip drives it
        Vec4 rest = b.rest;
        if (b.property == AnimCurve::Property::Rotation && glm::dot(rest, b.acc) < 0) rest = -rest;
        // What no layer claimed goes to the rest value: one clip at weight 0.5 with sample 10 and
        // rest 2 gives 5 + 1 = 6.
        Vec4 v = b.acc + rest * std::max(b.remaining, 0.0f);
        Object* o = static_cast<Object*>(handles::get(b.object));
        if (!o) continue;
        switch (b.property) {
            case AnimCurve::Property::Position:
                o->setLocalPosition(Vec3(v));
                break;
            case AnimCurve::Property::Scale:
                o->setLocalScale(Vec3(v));
                break;
            case AnimCurve::Property::Rotation: {
                // The quaternion constructor takes w first, while the vector stores it last. A
                // weighted sum is not of unit length, so it is normalised; if it is nearly zero,
                // the rotation is left as it was.
                Quat q(v.w, v.x, v.y, v.z);
                float len = glm::length(q);
                if (len > 1e-6f) o->setLocalRotation(q / len);
                break;
            }
            case AnimCurve::Property::Active: {
                bool on = v.x > 0.5f;
                if (o->activeSelf() != on) o->setActive(on);
                break;
            }
            case AnimCurve::Property::Field:
                // Looked up separately because the component may be gone while its object still
                // lives.
                if (auto* c = static_cast<Component*>(handles::get(b.component)))
                    *static_cast<float*>(b.field->access(*c)) = v.x;
                break;
        }
    }
}

}  // namespace sl
