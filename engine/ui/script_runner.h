// A scripted session: presses on-screen buttons at given times the way a finger would, for
// repeatable runs and end-to-end tests. The file is a JSON list of steps:
//
//   [ {"at": 1.5, "press": "MainMenuUIManager.PlayPressed"},
//     {"at": 4.0, "press": "SelectLevel.LevelSelected", "args": [2]} ]
//
// At `at` seconds of real time after the runner was installed (headless: frames times the
// fixed frame length) the runner finds the button whose click (or, for hold buttons, whose
// press) is bound to that operation with exactly those arguments, and taps its centre: a touch
// goes down in that frame and up in the next, through the same routing a finger takes. Buttons
// of the active scene and of the persistent one (popups) count.
//
// A step whose button does not exist, is hidden, cannot be pressed or is covered by another
// widget is an error: it is logged naming the step, and the run ends with exit code 3.
//
// Two more kinds of step keep a finger down, as a player does:
//
//   {"at": 4, "hold": "FPSPlayerController.OnPointerDownShootButton", "for": 2}
//       puts a finger on the button whose press (or click) is bound to that operation at 4 s and
//       lifts it at 6 s;
//   {"at": 3, "drag": "MoveStick", "to": [0, 1], "for": 1.5}
//       puts a finger on the touch control of that object name and moves it: a joystick is held
//       deflected to `to` (-1..1 per axis, up positive); any other control (a look pad) is
//       dragged `to` canvas units from its centre over the time, so the view turns steadily.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class Button;

// The button bound to `call` with exactly `args` (its click, or a hold button's press) that a
// finger could tap now: shown, pressable and not covered, in the active or the persistent scene.
// Null when there is none, with the reason in `why` when asked.
Button* pressableButton(Engine& engine, std::string_view call, const std::vector<Value>& args, std::string* why);

// Plays a scripted session's button presses at their times.
class ScriptRunner final : public System {
public:
    static constexpr int kPriority = -2000;  // before Input, so a tap lands in the frame it is due
    static constexpr int kExitCode = 3;

    enum class Kind { Press, Hold, Drag };
    struct Step {
        double at = 0;
        Kind kind = Kind::Press;
        std::string press;  // "Class.operation" (press, hold) or the control's object name (drag)
        std::vector<Value> args;
        double duration = 0;  // hold, drag: seconds the finger stays down
        Vec2 to{0};           // drag: joystick deflection or look-pad offset
        int index = 0;        // 1-based position in the file, for messages
    };

    // Parses a script; null with `error` ("script.json: step 2: ...", or the JSON parse error
    // with line and column) when it is not a valid script.
    static std::unique_ptr<ScriptRunner> parse(const std::string& text, const std::string& shownName,
                                               std::string& error);
    static std::unique_ptr<ScriptRunner> load(const std::string& path, std::string& error);

    // Hooks the runner into `engine` (owned by the engine's services from then on); its clock
    // starts now.
    static ScriptRunner& install(Engine& engine, std::unique_ptr<ScriptRunner> runner);
    static void uninstall(Engine& engine);
    static ScriptRunner* of(const Engine& engine) { return engine.service<ScriptRunner>(); }

    int priority() const override { return kPriority; }
    void beginFrame(Engine& engine) override;

    const std::vector<Step>& steps() const { return steps_; }
    // Every step has been pressed and released.
    bool done() const { return next_ >= steps_.size() && releases_.empty() && held_.empty(); }
    // The message of the step that failed; empty while all is well.
    const std::string& error() const { return error_; }
    int pressed() const { return pressed_; }

private:
    ScriptRunner() = default;
    bool press(Engine& engine, const Step& step);
    bool drag(Engine& engine, const Step& step);
    void fail(Engine& engine, const Step& step, const std::string& why);
    void moveHeld(Engine& engine, double now);

    std::vector<Step> steps_;
    size_t next_ = 0;
    double startTime_ = 0;
    bool started_ = false;
    struct Release {
        int touchId;
        Vec2 at;
    };
    std::vector<Release> releases_;
    // Fingers kept down by hold and drag steps until `until`; drags move from `from` to `at`.
    struct Held {
        int touchId;
        Vec2 from, at;
        double start, until;
        bool glide;
    };
    std::vector<Held> held_;
    std::string error_;
    int pressed_ = 0;
};

}  // namespace sl
