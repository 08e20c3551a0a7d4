// The player's own settings (look, sound, picture, frame rate, handedness), kept in the store
// under "settings." keys of their own, and applied to whatever they control the moment they
// change: the view, the weapon camera, the audio mix, the renderer and the frame limiter.
//
// A stored value that is missing, out of range or of the wrong type reads as its default; one
// log line names every key that was set aside, so a damaged profile is visible but never stops
// the game or leaks a strange value into it.
#pragma once

#include <string>
#include <string_view>

namespace sl {

class Engine;
class Store;

struct GameSettings {
    // Multiplies the view's own look sensitivity (the scene's tuning stays the baseline).
    float lookSensitivity = 1.0f;
    // Multiplies the weapon's aiming sensitivity (sights and scope).
    float aimSensitivity = 1.0f;
    bool invertY = false;
    float fieldOfView = 75.0f;  // degrees, vertical, outside the sights
    float musicVolume = 0.8f;
    float soundVolume = 1.0f;
    int quality = 2;    // 0 low, 1 medium, 2 high
    int frameCap = 60;  // 30, 60 or 120 frames per second
    bool leftHanded = false;

    static constexpr float kMinSensitivity = 0.2f, kMaxSensitivity = 3.0f;
    static constexpr float kMinFov = 60.0f, kMaxFov = 90.0f;

    // The stored settings, each bad value replaced by its default (see above).
    static GameSettings load(const Store& s);
    // Writes every value and flushes, so a setting survives the app being killed a moment later.
    void save(Store& s) const;
    // Removes every stored setting (the layouts of the control editor stay).
    static void clear(Store& s);

    // Puts the values into the running game: every view, weapon sight and camera of the scene,
    // the audio service, the renderer and the engine's frame limiter.
    void apply(Engine& engine) const;

    // The settings of this run: loaded from the store on first use, changed by the settings
    // screen (which saves and applies them).
    static GameSettings& current();
    static void reload(const Store& s);

    // "LOW", "MEDIUM", "HIGH" and what each changes, for the settings screen.
    static const char* qualityLabel(int q);
    static const char* qualityDescription(int q);

    bool operator==(const GameSettings&) const = default;
};

}  // namespace sl

namespace sl {

// Puts the player's settings into every scene as it opens (views, sights, the mix, the
// renderer, the frame limiter), before any of the scene's own frames run.
void installSettings(Engine& engine);

}  // namespace sl
