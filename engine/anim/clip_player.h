// Plays named clips on a node and its children: play, stop, rewind, cross-fade, speed,
// normalised time, wrap modes and layers (a higher layer plays over the lower ones).
//
// Clips are advanced and applied once per frame after every component's update (so a clip
// started in update shows this frame), on game time unless `unscaledTime` is set.
#pragma once

#include "engine/anim/clip.h"
#include "engine/core/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class ClipPlayer;

// Which clips play() and crossFade() stop: those on the same layer, or every clip.
enum class PlayMode : uint8_t { StopSameLayer, StopAll };

// The playback state of one clip on one player.
class ClipState {
public:
    const std::string& name() const { return clip_->name; }
    const AnimClip& clip() const { return *clip_; }
    float length() const { return clip_->length; }

    float time = 0;    // seconds into the clip
    float speed = 1;   // negative plays backwards
    float weight = 0;  // blend weight, 0..1
    int layer = 0;     // higher layers play over lower ones
    WrapMode wrapMode = WrapMode::Default;  // Default: the player's default
    bool enabled() const { return enabled_; }

    // time ÷ length (0 for an empty clip). Setting it moves the time.
    float normalizedTime() const { return clip_->length > 0 ? time / clip_->length : 0.0f; }
    void setNormalizedTime(float t) { time = t * clip_->length; }

private:
    friend class ClipPlayer;
    std::shared_ptr<const AnimClip> clip_;
    std::vector<int> bindings_;  // per curve: index into the player's bindings, -1 unbound
    bool enabled_ = false;
    float fadeTarget_ = 1;
    float fadeRate_ = 0;      // weight per second; 0: no fade running
    bool stopWhenFaded_ = false;
};

class ClipPlayer final : public Component {
    SL_COMPONENT(ClipPlayer)
public:
    ClipSet clips;
    std::string defaultClip;         // played at start when playAutomatically
    bool playAutomatically = true;
    std::string wrapMode = "once";   // default wrap for clips that name none: once, loop, clamp
    bool unscaledTime = false;       // advance on real time (menus that animate while paused)

    static void describe(Describe<ClipPlayer>& d);

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

    // Starts a clip at full weight; false (logged once) for an unknown name.
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    bool play();  // the default clip
    // Fades the clip in over `fadeLength` seconds while the others it stops fade out.
    bool crossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    void stop();                       // every clip, rewound
    void stop(std::string_view name);  // one clip, rewound
    void rewind();
    void rewind(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    // The state of a clip, or null (and a log line once) for an unknown name.
    ClipState* state(std::string_view name);
    const ClipState* state(std::string_view name) const;
    const std::vector<ClipState>& states() const { return states_; }
    // Adds (or replaces) a clip by its name.
    void addClip(std::shared_ptr<const AnimClip> clip);
    WrapMode defaultWrap() const { return defaultWrap_; }
    void setDefaultWrap(WrapMode w) { defaultWrap_ = w; }

    // Advances every playing clip by `dt` seconds and applies the blended pose.
    void advance(float dt);
    // Applies the pose of the current times without advancing.
    void sample();

    // Scene and message operations.
    void Play(std::string name) { play(name); }
    void CrossFade(std::string name, float fadeLength) { crossFade(name, fadeLength); }
    void Stop() { stop(); }

private:
    // One animated property of one node or component, shared by every clip that drives it.
    struct Binding {
        AnimCurve::Property property = AnimCurve::Property::Position;
        Handle object;     // target node
        Handle component;  // Field: the component whose float is driven
        const FieldInfo* field = nullptr;
        Vec4 rest{0, 0, 0, 1};  // value before any clip touched it; fills what the weights leave
        // Per-frame blend scratch.
        Vec4 acc{0, 0, 0, 0};
        float remaining = 1;
        float layerSum = 0;
    };
    int findState(std::string_view name) const;
    void bindState(ClipState& s);
    int bindCurve(const AnimCurve& c);
    void stopOthers(const ClipState& keep, PlayMode mode, float fadeLength);
    WrapMode wrapOf(const ClipState& s) const { return s.wrapMode == WrapMode::Default ? defaultWrap_ : s.wrapMode; }
    void apply();
    void unknownClip(std::string_view name) const;

    std::vector<ClipState> states_;
    std::vector<Binding> bindings_;
    std::vector<int> order_;  // states by layer, highest first
    WrapMode defaultWrap_ = WrapMode::Once;
    bool bound_ = false;
};

void registerAnimComponents();

}  // namespace sl
