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
#pragma once

#include "engine/core/engine.h"
#include "engine/core/value.h"

#include <memory>
#include <string>
#include <vector>

namespace sl {

class Button;

// Plays a scripted session's button presses at their times.
class ScriptRunner final : public System {
public:
    static constexpr int kPriority = -2000;  // before Input, so a tap lands in the frame it is due
    static constexpr int kExitCode = 3;

    struct Step {
        double at = 0;
        std::string press;  // "Class.operation"
        std::vector<Value> args;
        int index = 0;  // 1-based position in the file, for messages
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
    bool done() const { return next_ >= steps_.size() && releases_.empty(); }
    // The message of the step that failed; empty while all is well.
    const std::string& error() const { return error_; }
    int pressed() const { return pressed_; }

private:
    ScriptRunner() = default;
    bool press(Engine& engine, const Step& step);
    void fail(Engine& engine, const Step& step, const std::string& why);

    std::vector<Step> steps_;
    size_t next_ = 0;
    double startTime_ = 0;
    bool started_ = false;
    struct Release {
        int touchId;
        Vec2 at;
    };
    std::vector<Release> releases_;
    std::string error_;
    int pressed_ = 0;
};

}  // namespace sl
