/*
 * Turns a JSON list of steps into timed finger touches injected into the interface. Parsing checks
 * each step and sorts the list by time; installing starts the clock and registers the runner as
 * both a service and a system. From then on beginFrame drives playback: it lifts the taps of the
 * frame before, advances or ends the fingers held down, then starts the steps that have fallen
 * due. A step that cannot be carried out fills error_ and asks the engine to quit, and beginFrame
 * plays nothing more after that.
 */
#include "engine/ui/script_runner.h"

#include "engine/content/json_util.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sl {
namespace {

using content::Json;

// Widens an int or a float to double; other kinds return false and leave `out` untouched.
bool numeric(const Value& v, double& out) {
    if (auto* i = std::get_if<int>(&v)) return out = *i, true;
    if (auto* f = std::get_if<float>(&v)) return out = *f, true;
    return false;
}

// Script arguments come from JSON, scene arguments too, but 2 and 2.0 must still match.
bool sameValue(const Value& a, const Value& b) {
    double x, y;
    if (numeric(a, x) && numeric(b, y)) return x == y;
    // With a non-number on either side the variants are compared directly, so values of different
    // kinds are unequal.
    return a == b;
}

// Compares position by position. Two empty lists match, so a step without "args" finds only
// bindings without arguments.
bool sameArgs(const std::vector<Value>& a, const std::vector<Value>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

std::string describeArgs(const std::vector<Value>& args) {
    std::string out;
    for (const Value& v : args) out += (out.empty() ? "" : ", ") + value::describe(v);
    return out;
}

}  // namespace

// Stops at the first bad step and discards the partly built runner, so a script is accepted whole
// or not at all.
std::unique_ptr<ScriptRunner> ScriptRunner::parse(const std::string& text, const std::string& shownName,
                                                  std::string& error) {
    auto json = content::parseJsonText(text, shownName, error);
    if (!json) return nullptr;
    if (!json->is_array()) {
        error = shownName + ": a script is a list of steps [{\"at\": seconds, \"press\": \"Class.operation\"}, ...]";
        return nullptr;
    }
    std::unique_ptr<ScriptRunner> r(new ScriptRunner());
    int index = 0;
    for (const Json& j : *json) {
        ++index;
        const std::string where = fmt::format("{}: step {}", shownName, index);
        if (!j.is_object()) {
            error = where + ": expected an object, got " + content::typeName(j);
            return nullptr;
        }
        // Unknown keys are refused so that a misspelt "agrs" is reported instead of being silently
        // ignored.
        for (auto& [k, v] : j.items())
            if (k != "at" && k != "press" && k != "args" && k != "hold" && k != "drag" && k != "for" && k != "to") {
                error = where + ": unknown key '" + k + "'";
                return nullptr;
            }
        Step s;
        // Taken before the sort below, so it stays the position in the file; it also gives each
        // step its own touch id.
        s.index = index;
        if (!j.contains("at") || !j["at"].is_number() || j["at"].get<double>() < 0) {
            error = where + ": \"at\" must be a number of seconds, 0 or more";
            return nullptr;
        }
        s.at = j["at"].get<double>();
        // Counts the kinds present: 0 and 2 are both refused, so the order of the tests that pick
        // the key below does not matter.
        const int kinds = int(j.contains("press")) + int(j.contains("hold")) + int(j.contains("drag"));
        if (kinds != 1) {
            error = where + ": a step has exactly one of \"press\", \"hold\" or \"drag\"";
            return nullptr;
        }
        const char* key = j.contains("press") ? "press" : j.contains("hold") ? "hold" : "drag";
        s.kind = j.contains("press") ? Kind::Press : j.contains("hold") ? Kind::Hold : Kind::Drag;
        if (!j[key].is_string() || j[key].get<std::string>().empty()) {
            error = where + (s.kind == Kind::Drag ? ": \"drag\" must name a touch control's object"
                                                  : std::string(": \"") + key + "\" must be \"Class.operation\"");
            return nullptr;
        }
        s.press = j[key].get<std::string>();
        // The rule flips with the kind: a press fails if "for" is there at all, while a hold or
        // drag fails if it is missing, not a number, or 0.
        if (s.kind == Kind::Press ? j.contains("for")
                                  : !j.contains("for") || !j["for"].is_number() || j["for"].get<double>() <= 0) {
            error = where + (s.kind == Kind::Press ? ": \"for\" belongs to hold and drag steps"
                                                   : ": \"for\" must be a number of seconds above 0");
            return nullptr;
        }
        if (s.kind != Kind::Press) s.duration = j["for"].get<double>();
        if (s.kind == Kind::Drag) {
            const Json* to = j.contains("to") ? &j["to"] : nullptr;
            if (!to || !to->is_array() || to->size() != 2 || !(*to)[0].is_number() || !(*to)[1].is_number()) {
                error = where + ": \"to\" must be [x, y]";
                return nullptr;
            }
            // No range is checked, because the unit depends on the control found when the step
            // runs: deflection for a joystick, canvas units for others.
            s.to = Vec2((*to)[0].get<float>(), (*to)[1].get<float>());
        } else if (j.contains("to")) {
            error = where + ": \"to\" belongs to drag steps";
            return nullptr;
        }
        // A drag names an object, not an operation, so it leaves before the binding check. Whether
        // the control exists is found out only when the step runs.
        if (s.kind == Kind::Drag) {
            if (j.contains("args")) {
                error = where + ": \"args\" belongs to press and hold steps";
                return nullptr;
            }
            r->steps_.push_back(std::move(s));
            continue;
        }
        if (j.contains("args")) {
            if (!j["args"].is_array()) {
                error = where + ": \"args\" must be a list";
                return nullptr;
            }
            for (const Json& a : j["args"]) {
                Value v;
                std::string why;
                if (!content::toValue(a, v, why)) {
                    error = where + ": " + why;
                    return nullptr;
                }
                s.args.push_back(std::move(v));
            }
        }
        // The same check a scene binding gets, so a typo fails at load and not minutes in.
        Binding probe;
        // Only the verdict of the probe is used; the button itself is looked up when the step is
        // due.
        probe.call = s.press;
        probe.args = s.args;
        std::string why;
        if (!resolveBinding(probe, why)) {
            error = where + ": " + why;
            return nullptr;
        }
        r->steps_.push_back(std::move(s));
    }
    // Playback walks the list once, front to back, so it must be in time order. The sort is
    // stable: steps at 4, 1.5 and 4 play as 1.5, then the two at 4 in file order.
    std::stable_sort(r->steps_.begin(), r->steps_.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return r;
}

std::unique_ptr<ScriptRunner> ScriptRunner::load(const std::string& path, std::string& error) {
    std::string text, why;
    // A script is a few kilobytes; a device or a huge file is refused before it fills memory.
    if (!content::readTextFile(path, path, 1u << 20, text, why)) {
        error = "cannot read script '" + path + "': " + why;
        return nullptr;
    }
    return parse(text, path, error);
}

// `runner` must not be null. An earlier runner is removed first, so two scripts never play at
// once. The service keeps the object alive while the system list gets a bare pointer; the returned
// reference is good until uninstall.
ScriptRunner& ScriptRunner::install(Engine& engine, std::unique_ptr<ScriptRunner> runner) {
    uninstall(engine);
    std::shared_ptr<ScriptRunner> shared(std::move(runner));
    shared->startTime_ = engine.time().realTime;
    shared->started_ = true;
    engine.setService<ScriptRunner>(shared);
    engine.addSystem(shared.get());
    return *shared;
}

void ScriptRunner::uninstall(Engine& engine) {
    if (ScriptRunner* r = of(engine)) {
        // The system entry goes first, because removing the service can destroy the runner that
        // entry points to.
        engine.removeSystem(r);
        engine.removeService<ScriptRunner>();
    }
}

// Filling error_ is what halts playback and what error() reports; the arguments appear in
// parentheses only when the step has some.
void ScriptRunner::fail(Engine& engine, const Step& s, const std::string& why) {
    error_ = fmt::format("script step {} (at {} s, {} {}{}{}{}): {}", s.index, s.at,
                         s.kind == Kind::Press  ? "press"
                         : s.kind == Kind::Hold ? "hold"
                                                : "drag",
                         s.press, s.args.empty() ? "" : " (", describeArgs(s.args), s.args.empty() ? "" : ")", why);
    log::error(error_);
    engine.requestQuit(kExitCode);
}

// Returns the first candidate that passes every test; those that fail only compete to supply the
// reason.
Button* pressableButton(Engine& engine, std::string_view call, const std::vector<Value>& args, std::string* why) {
    UiSystem* ui = UiSystem::of(engine);
    if (!ui) {
        if (why) *why = "no interface is installed";
        return nullptr;
    }
    // The rects and hit tests below read laid-out positions, so the layout is brought up to date
    // first.
    ui->layout();
    auto isBound = [&](const std::vector<Binding>& list) {
        for (const Binding& b : list)
            if (b.call == call && sameArgs(b.args, args)) return true;
        return false;
    };
    // The most promising candidate decides the message when none can be pressed.
    enum Rank { None, Hidden, Disabled, Covered, Ok };
    Rank best = None;
    std::string reason = "no button is bound to it";
    for (Button* b : engine.findAllOfType<Button>(true)) {
        // A binding on onPointerDown counts only for a button whose clicks() is false; one on
        // onClick counts for both sorts.
        if (!isBound(b->onClick) && !(b->clicks() == false && isBound(b->onPointerDown))) continue;
        Scene* sc = b->object().root()->scene();
        // Buttons under a root in some other scene are passed over; a root without a scene is
        // still considered.
        if (sc && sc != &engine.activeScene() && sc != &engine.persistentScene()) continue;
        const Rect& r = b->screenRect();
        const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        const Vec2 screen = ui->screenSize();
        Rank rank;
        std::string text;
        // The touch will land on the centre, so that point must be on the screen, right and bottom
        // edges excluded: at a width of 1000, x = 999.5 passes and 1000 does not.
        if (!b->isActiveAndEnabled() || !b->onScreen() || r.w <= 0 || r.h <= 0 || c.x < 0 || c.y < 0 ||
            c.x >= screen.x || c.y >= screen.y) {
            rank = Hidden;
            if (why) text = "the button '" + b->object().path() + "' is hidden";
        } else if (!b->interactable) {
            rank = Disabled;
            if (why) text = "the button '" + b->object().path() + "' cannot be pressed (not interactable)";
        } else if (ui->overlayCovers(c) || ui->targetAt(c) != b) {
            // Asks the interface who would receive a touch at the centre; any answer but this very
            // button means the tap would go elsewhere.
            rank = Covered;
            if (why) {
                Object* top = ui->topObjectAt(c);
                text = "the button '" + b->object().path() + "' is covered by " +
                       (ui->overlayCovers(c) ? std::string("the overlay")
                        : top                ? "'" + top->path() + "'"
                                             : std::string("nothing that takes fingers"));
            }
        } else {
            rank = Ok;
        }
        if (rank == Ok) return b;
        // Relies on the order of the enum: a hidden and a covered candidate report the covered
        // one. Among equals the first found keeps its message.
        if (rank > best) {
            best = rank;
            reason = std::move(text);
        }
    }
    if (why) *why = reason;
    return nullptr;
}

bool ScriptRunner::press(Engine& engine, const Step& s) {
    std::string why;
    Button* chosen = pressableButton(engine, s.press, s.args, &why);
    if (!chosen) {
        fail(engine, s, why);
        return false;
    }
    // Needs no null check: pressableButton returns a button only when an interface is installed.
    UiSystem* ui = UiSystem::of(engine);
    const Rect& r = chosen->screenRect();
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    // The later Moved and Ended touches must carry this same id. Indices differ between steps, so
    // fingers that are down together do not mix.
    const int id = UiSystem::kScriptTouchBase + s.index;
    ui->injectTouch(id, TouchPhase::Began, c);
    // A hold is lifted by moveHeld and a press by the next beginFrame. The end counts from the
    // planned time: at 4 for 2 ends at 6, even if the frame came late.
    if (s.kind == Kind::Hold)
        held_.push_back({id, c, c, s.at, s.at + s.duration, false});
    else
        releases_.push_back({id, c});
    ++pressed_;
    log::infof("script step {}: {} '{}' for {}", s.index, s.kind == Kind::Hold ? "holding" : "pressed",
               chosen->object().path(), s.press);
    return true;
}

bool ScriptRunner::drag(Engine& engine, const Step& s) {
    UiSystem* ui = UiSystem::of(engine);
    if (!ui) {
        fail(engine, s, "no interface is installed");
        return false;
    }
    ui->layout();
    PointerTarget* target = nullptr;
    // Matches the name or the full path. An active match ends the search; otherwise the last
    // inactive one is kept, so the error says hidden rather than not found.
    for (PointerTarget* t : engine.findAllOfType<PointerTarget>(true))
        if (t->object().name() == s.press || t->object().path() == s.press) {
            target = t;
            if (t->isActiveAndEnabled()) break;
        }
    if (!target) {
        fail(engine, s, "no touch control is named so");
        return false;
    }
    const Rect& r = target->screenRect();
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const Vec2 screen = ui->screenSize();
    if (!target->isActiveAndEnabled() || !target->onScreen() || r.w <= 0 || r.h <= 0 || c.x < 0 || c.y < 0 ||
        c.x >= screen.x || c.y >= screen.y) {
        fail(engine, s, "the control '" + target->object().path() + "' is hidden");
        return false;
    }
    if (ui->overlayCovers(c) || ui->targetAt(c) != target) {
        fail(engine, s, "the control '" + target->object().path() + "' is covered");
        return false;
    }
    const float scale = target->uiScale() > 0 ? target->uiScale() : 1.0f;
    const int id = UiSystem::kScriptTouchBase + s.index;
    ui->injectTouch(id, TouchPhase::Began, c);
    // A stick is deflected at once and then left there: with radius 100, scale 2 and `to` [0, 1]
    // the finger goes 200 pixels above the centre.
    if (auto* stick = dynamic_cast<Joystick*>(target)) {
        // Screen y grows downwards; the stick's up is positive.
        const Vec2 at = c + Vec2(s.to.x, -s.to.y) * (stick->radius * scale);
        ui->injectTouch(id, TouchPhase::Moved, at);
        held_.push_back({id, c, at, s.at, s.at + s.duration, false});
    } else {
        // Only the end point is stored; moveHeld glides towards it. Y is not negated here, so a
        // positive `to` y drags down the screen.
        held_.push_back({id, c, c + s.to * scale, s.at, s.at + s.duration, true});
    }
    ++pressed_;
    log::infof("script step {}: dragging '{}' to ({}, {}) for {} s", s.index, target->object().path(), s.to.x, s.to.y,
               s.duration);
    return true;
}

void ScriptRunner::moveHeld(Engine& engine, double now) {
    UiSystem* ui = UiSystem::of(engine);
    for (size_t i = 0; i < held_.size();) {
        Held& h = held_[i];
        // The small tolerance keeps rounding in the clock from delaying the lift by a frame. The
        // finger lifts at the end point itself, and the index stays put because erase moves the
        // next entry into this place.
        if (now + 1e-6 >= h.until) {
            if (ui) ui->injectTouch(h.touchId, TouchPhase::Ended, h.at);
            held_.erase(held_.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (h.glide && ui) {
            // The share of the time elapsed: a drag from 3 to 4.5 is halfway at 3.75.
            const float t = float(std::clamp((now - h.start) / std::max(h.until - h.start, 1e-6), 0.0, 1.0));
            ui->injectTouch(h.touchId, TouchPhase::Moved, h.from + (h.at - h.from) * t);
        }
        ++i;
    }
}

void ScriptRunner::beginFrame(Engine& engine) {
    // Starts the clock on the first frame for a runner that did not go through install.
    if (!started_) {
        startTime_ = engine.time().realTime;
        started_ = true;
    }
    if (!error_.empty()) return;
    // Last frame's presses lift first: down in one frame, up in the next.
    if (!releases_.empty()) {
        if (UiSystem* ui = UiSystem::of(engine))
            for (const Release& r : releases_) ui->injectTouch(r.touchId, TouchPhase::Ended, r.at);
        releases_.clear();
    }
    const double now = engine.time().realTime - startTime_;
    // Runs before new steps start, so a hold ending at 6 is lifted before a step due at 6 touches
    // down.
    moveHeld(engine, now);
    // After a long frame several steps may be due; they run now in order, until one fails.
    while (next_ < steps_.size() && steps_[next_].at <= now + 1e-6) {
        const Step& s = steps_[next_++];
        if (!(s.kind == Kind::Drag ? drag(engine, s) : press(engine, s))) return;
    }
}

}  // namespace sl
