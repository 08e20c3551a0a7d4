/*
 * Loads the player's settings from the store with a check on each value, keeps one shared copy for
 * the run and pushes it into the live components. A small engine system applies that copy at the
 * start of the first frame in which a scene is the active one. Changing the shared copy has no
 * effect by itself: whoever edits it must call apply to make it felt and save to keep it.
 */
#include "game/frontend/GameSettings.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "game/player/SmoothMouseLook.h"
#include "game/weapons/Ironsights.h"

#include <cmath>
#include <memory>
#include <vector>

namespace sl {

namespace {

// Sprinting widens the view by this much over the player's field of view, as the scene's
// tuning does over its own default.
constexpr float kSprintFovGain = 10.0f;

// These names are what saved profiles contain; after a rename the old value is no longer found and
// the default returns.
constexpr const char* kLook = "settings.lookSensitivity";
constexpr const char* kAim = "settings.aimSensitivity";
constexpr const char* kInvert = "settings.invertY";
constexpr const char* kFov = "settings.fieldOfView";
constexpr const char* kMusic = "settings.musicVolume";
constexpr const char* kSound = "settings.soundVolume";
constexpr const char* kQuality = "settings.quality";
constexpr const char* kFrameCap = "settings.frameCap";
constexpr const char* kLeftHanded = "settings.leftHanded";

// Reads one stored value into `out` when it is there, of its type and acceptable; otherwise
// leaves the default and notes the key (a missing key is simply a default, not a fault).
struct Reader {
    const Store& s;
    std::vector<std::string> bad;

    // Both limits are allowed: with a range of 0.2 to 3, 0.2 is taken and 0.19 is noted as bad.
    void real(const char* key, float& out, float lo, float hi) {
        if (!s.has(key)) return;
        constexpr float kNone = -1e30f;
        const float v = s.getFloat(key, kNone);
        // The key is known to exist, so getting the fallback back means that the value could not
        // be read as a number.
        if (v == kNone || !std::isfinite(v) || v < lo || v > hi) {
            bad.emplace_back(key);
            return;
        }
        out = v;
    }
    // Takes a test instead of a range because some settings allow separate values, such as 30, 60
    // and 120 but not 90.
    template <class Ok>
    void whole(const char* key, int& out, Ok ok) {
        if (!s.has(key)) return;
        constexpr int kNone = -2147483647;
        const int v = s.getInt(key, kNone);
        if (v == kNone || !ok(v)) {
            bad.emplace_back(key);
            return;
        }
        out = v;
    }
    void flag(const char* key, bool& out) {
        // Starting from the current value means that a rejected entry writes the same flag back.
        int v = out ? 1 : 0;
        whole(key, v, [](int x) { return x == 0 || x == 1; });
        out = v != 0;
    }
};

// Built on first use, so it does not depend on the order in which globals in different sources are
// initialised.
GameSettings& running() {
    static GameSettings s;
    return s;
}
bool& loaded() {
    static bool l = false;
    return l;
}

}  // namespace

GameSettings GameSettings::load(const Store& s) {
    // Starts as all defaults and each key is judged alone, so one bad value does not cost the
    // player the others.
    GameSettings g;
    Reader r{s, {}};
    r.real(kLook, g.lookSensitivity, kMinSensitivity, kMaxSensitivity);
    r.real(kAim, g.aimSensitivity, kMinSensitivity, kMaxSensitivity);
    r.flag(kInvert, g.invertY);
    r.real(kFov, g.fieldOfView, kMinFov, kMaxFov);
    r.real(kMusic, g.musicVolume, 0.0f, 1.0f);
    r.real(kSound, g.soundVolume, 0.0f, 1.0f);
    r.whole(kQuality, g.quality, [](int q) { return q >= 0 && q <= 2; });
    r.whole(kFrameCap, g.frameCap, [](int c) { return c == 30 || c == 60 || c == 120; });
    r.flag(kLeftHanded, g.leftHanded);
    if (!r.bad.empty()) {
        std::string keys;
        for (const std::string& k : r.bad) keys += (keys.empty() ? "" : ", ") + k;
        log::warnf("settings: {} stored value(s) missing their type or out of range, using the defaults: {}",
                   r.bad.size(), keys);
    }
    return g;
}

// Writes all values, also those still at their default. After the first save the quality key
// therefore exists, and apply starts to set the renderer's level from it.
void GameSettings::save(Store& s) const {
    s.setFloat(kLook, lookSensitivity);
    s.setFloat(kAim, aimSensitivity);
    s.setInt(kInvert, invertY ? 1 : 0);
    s.setFloat(kFov, fieldOfView);
    s.setFloat(kMusic, musicVolume);
    s.setFloat(kSound, soundVolume);
    s.setInt(kQuality, quality);
    s.setInt(kFrameCap, frameCap);
    s.setInt(kLeftHanded, leftHanded ? 1 : 0);
    s.flush();
}

// The shared copy keeps its values until reload is called.
void GameSettings::clear(Store& s) {
    for (const char* k : {kLook, kAim, kInvert, kFov, kMusic, kSound, kQuality, kFrameCap, kLeftHanded}) s.remove(k);
    s.flush();
}

void GameSettings::apply(Engine& engine) const {
    for (SmoothMouseLook* look : engine.findAllOfType<SmoothMouseLook>()) {
        look->lookScale = lookSensitivity;
        look->aimScale = aimSensitivity;
        look->invertY = invertY;
    }
    for (Ironsights* sights : engine.findAllOfType<Ironsights>()) {
        sights->defaultFov = fieldOfView;
        // A field of view of 75 gives 85 while sprinting.
        sights->sprintFov = fieldOfView + kSprintFovGain;
    }
    Audio& audio = Audio::of(engine);
    audio.musicVolume = musicVolume;
    audio.soundVolume = soundVolume;
    // A profile that never chose a picture level keeps the one the command line asked for.
    if (Renderer* r = Renderer::of(engine); r && store().has(kQuality)) {
        const Quality q = quality == 0 ? Quality::Low : quality == 1 ? Quality::Medium : Quality::High;
        // The renderer is left alone when it already has this level, so applying the settings
        // again does not set it anew.
        if (r->quality() != q) r->setQuality(q);
    }
    engine.time().maxFrameRate = float(frameCap);
}

// Returns a reference to the shared copy, so an edit is seen at once by all later callers, saved
// or not.
GameSettings& GameSettings::current() {
    if (!loaded()) reload(store());
    return running();
}

// Replaces the shared copy as a whole; edits not yet saved are lost.
void GameSettings::reload(const Store& s) {
    running() = load(s);
    loaded() = true;
}

namespace {

class SettingsSystem final : public System {
public:
    int priority() const override { return -900; }  // after Input, before the interface
    void beginFrame(Engine& engine) override {
        // Scenes are told apart by address, which makes this a single comparison on frames where
        // nothing changed.
        if (&engine.activeScene() == applied_) return;
        applied_ = &engine.activeScene();
        GameSettings::current().apply(engine);
    }
    void sceneUnloading(Engine&, Scene& s) override {
        // Forgotten on unload because a later scene could be created at the same address and would
        // then pass for one already done.
        if (&s == applied_) applied_ = nullptr;
    }

private:
    const Scene* applied_ = nullptr;
};

}  // namespace

void installSettings(Engine& engine) {
    // The registered service doubles as the mark that this has run, so a second call adds no
    // second system.
    if (engine.service<SettingsSystem>()) return;
    GameSettings::reload(store());
    auto sys = std::make_shared<SettingsSystem>();
    // addSystem gets a plain pointer, so the shared pointer handed to setService has to keep the
    // object alive.
    engine.addSystem(sys.get());
    engine.setService(sys);
}

// Out of range levels fall to the nearest end: -1 reads LOW and 7 reads HIGH.
const char* GameSettings::qualityLabel(int q) { return q <= 0 ? "LOW" : q == 1 ? "MEDIUM" : "HIGH"; }

const char* GameSettings::qualityDescription(int q) {
    if (q <= 0) return "No shadows, no edge smoothing, the world at 75% resolution";
    if (q == 1) return "Soft sun shadows (1024 px), 2x edge smoothing";
    return "Sharp sun shadows (2048 px), 4x edge smoothing";
}

}  // namespace sl
