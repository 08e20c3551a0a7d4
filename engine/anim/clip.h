// Animation clips as data: keyframed curves on child nodes (position, rotation, scale, active)
// and float curves that drive a component field ("CameraKick.CameraPitchAmt"). Clips come from
// JSON files under assets/anim/ (cached by path) or inline in scene data.
//
//   { "name": "CameraLand", "length": 0.5, "wrap": "once",
//     "curves": [
//       { "path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.15, [0, -0.1, 0]], [0.5, [0, 0, 0]]] },
//       { "path": "Gun", "property": "rotation", "interp": "smooth", "keys": [[0, [0, 0, 0]], [0.3, [10, 0, 0]]] },
//       { "path": "", "property": "CameraKick.CameraPitchAmt", "keys": [[0, 0], [0.1, 3], [0.5, 0]] } ] }
#pragma once

#include "engine/core/describe.h"
#include "engine/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

// What happens at the end of a clip. Default: whatever the player's default is.
enum class WrapMode : uint8_t { Default, Once, Loop, Clamp };
bool wrapModeFromName(std::string_view name, WrapMode& out);
const char* wrapModeName(WrapMode w);

struct AnimCurve {
    enum class Property : uint8_t { Position, Rotation, Scale, Active, Field };
    enum class Interp : uint8_t { Linear, Step, Smooth };

    std::string path;  // child path from the player's object; "" is the object itself
    Property property = Property::Position;
    std::string className, fieldName;  // Field curves
    Interp interp = Interp::Linear;
    std::vector<float> times;  // ascending
    std::vector<Vec4> values;  // float in x; vectors in xyz; rotations as quaternions (x, y, z, w)

    // The value at time t (clamped to the first and last key).
    Vec4 sample(float t) const;
    float endTime() const { return times.empty() ? 0.0f : times.back(); }
};

struct AnimClip {
    std::string name;
    float length = 0;  // seconds; defaults to the last key of any curve
    WrapMode wrap = WrapMode::Default;
    std::vector<AnimCurve> curves;

    // Parses clip JSON text; `shownName` names the source in errors ("anim/x.json: curve 2: ...").
    static bool parse(std::string_view text, const std::string& shownName, AnimClip& out, std::string& error);
    // Loads `relativePath` under the assets folder once and shares it afterwards.
    static std::shared_ptr<const AnimClip> load(const std::string& assetsDir, const std::string& relativePath,
                                                std::string& error);
};

// A list of clips for a ClipPlayer field. Entries in scene data are a clip file path
// ("anim/camera_jump.json"), {"file": path, "name": "rename"} or an inline clip object.
struct ClipSet {
    std::vector<std::shared_ptr<const AnimClip>> clips;
};

template <>
struct CodecFor<ClipSet> {
    static const FieldCodec& get();
};

}  // namespace sl

namespace sl {
// Content check: every JSON file under <assetsDir>/anim/ must parse as a clip (or, when it has
// "states", as a state controller graph). Appends one line per problem; true when none.
bool checkAnimFolder(const std::string& assetsDir, std::vector<std::string>& problems);
}  // namespace sl
