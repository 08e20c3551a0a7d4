/*
 * Runs a state machine that plays clips on a ClipPlayer and switches objects on and off. Parsing
 * checks the whole graph and turns the names in transitions into indices. setGraph then lays out
 * one value per parameter in the same order, which setBool and setTrigger write and holds reads.
 * Each advance takes at most one transition and passes it to enter, which applies the new state's
 * effects. A trigger stays set until a transition takes it or code clears it.
 */
#include "engine/anim/state_controller.h"

#include "engine/anim/anim_system.h"
#include "engine/anim/clip_player.h"
#include "engine/content/json_util.h"
#include "engine/content/load_context.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <fmt/format.h>

namespace sl {

using content::Json;

// ------------------------------------------------------------------ graph

int ControllerGraph::findParam(std::string_view name) const {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return int(i);
    return -1;
}

// Also used on a half-built graph while parsing, to catch duplicate names and to resolve
// transition targets.
int ControllerGraph::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

namespace {

// Accepts one string or a list and appends to `out`. After a failure `out` may hold the entries
// before the bad one; parseGraphJson then gives up the whole graph.
bool readStrings(const Json& j, const std::string& where, std::vector<std::string>& out, std::string& error) {
    if (j.is_string()) {
        out.push_back(j.get<std::string>());
        return true;
    }
    if (!j.is_array()) {
        error = where + ": expected an object path or a list of them";
        return false;
    }
    for (const Json& e : j) {
        if (!e.is_string()) {
            error = where + ": expected an object path, got " + content::typeName(e);
            return false;
        }
        out.push_back(e.get<std::string>());
    }
    return true;
}

// Transitions are resolved after every state is known, so they may point forwards.
bool parseTransition(const Json& j, const std::string& where, const ControllerGraph& g, ControllerGraph::Transition& t,
                     std::string& error) {
    if (!j.is_object() || !j.contains("to") || !j["to"].is_string()) {
        error = where + ": needs \"to\", the name of a state";
        return false;
    }
    std::string to = j["to"].get<std::string>();
    t.to = g.findState(to);
    if (t.to < 0) {
        error = where + ": no state '" + to + "'";
        return false;
    }
    for (const auto& [k, v] : j.items()) {
        if (k == "to" || k == "comment") continue;
        if (k == "trigger" || k == "bool") {
            std::string name = v.is_string() ? v.get<std::string>() : std::string();
            int p = g.findParam(name);
            // The kind must match because a transition clears its trigger when taken; a bool used
            // that way would lose its value.
            auto want = k == "trigger" ? ControllerGraph::ParamKind::Trigger : ControllerGraph::ParamKind::Bool;
            if (p < 0 || g.params[size_t(p)].kind != want) {
                error = where + ": '" + name + "' is not a " + k + " parameter";
                return false;
            }
            (k == "trigger" ? t.trigger : t.boolParam) = p;
        } else if (k == "is") {
            if (!v.is_boolean()) {
                error = where + ": 'is' expects true or false";
                return false;
            }
            // Read by holds only when the transition also has a \"bool\"; alone it adds no
            // condition.
            t.boolIs = v.get<bool>();
        } else if (k == "afterClip") {
            if (!v.is_boolean()) {
                error = where + ": 'afterClip' expects true or false";
                return false;
            }
            t.afterClip = v.get<bool>();
        } else if (k == "after" || k == "fade") {
            float f = 0;
            // Zero is a real setting, but negative values are kept for \"not set\": holds ignores
            // a negative `after`, and enter replaces a negative fade with the state's own.
            if (!content::readNumber(v, f) || f < 0) {
                error = where + ": '" + k + "' expects seconds, not negative";
                return false;
            }
            (k == "after" ? t.after : t.fade) = f;
        } else {
            error = where + ": unknown setting '" + k + "'";
            return false;
        }
    }
    return true;
}

bool parseGraphJson(const Json& j, const std::string& shown, ControllerGraph& out, std::string& error) {
    if (!j.is_object()) {
        error = shown + ": a controller is an object with \"parameters\" and \"states\"";
        return false;
    }
    // Everything is built in a local graph and moved to `out` at the very end, so a failed parse
    // leaves `out` untouched.
    ControllerGraph g;
    if (j.contains("parameters")) {
        const Json& ps = j["parameters"];
        if (!ps.is_object()) {
            error = shown + ": 'parameters' maps names to \"bool\" or \"trigger\"";
            return false;
        }
        for (const auto& [name, kind] : ps.items()) {
            ControllerGraph::Param p;
            p.name = name;
            // The kind has to be a quoted string. \"true\" and \"false\" both declare a bool and
            // set its initial value, while a bare JSON true falls through to the error.
            std::string k = kind.is_string() ? kind.get<std::string>() : std::string();
            if (k == "trigger")
                p.kind = ControllerGraph::ParamKind::Trigger;
            else if (k == "bool" || k == "false")
                p.kind = ControllerGraph::ParamKind::Bool;
            else if (k == "true") {
                p.kind = ControllerGraph::ParamKind::Bool;
                p.initial = true;
            } else {
                error = shown + ": parameter '" + name + "' is \"bool\", \"true\" or \"trigger\"";
                return false;
            }
            g.params.push_back(p);
        }
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        error = shown + ": needs \"states\", a list of at least one state";
        return false;
    }
    const Json& ss = j["states"];
    // The first pass registers only the names, so that the second can resolve a transition to a
    // state further down the list.
    for (size_t i = 0; i < ss.size(); ++i) {
        const Json& s = ss[i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            error = fmt::format("{}: state {}: needs a \"name\"", shown, i);
            return false;
        }
        ControllerGraph::State st;
        st.name = s["name"].get<std::string>();
        if (g.findState(st.name) >= 0) {
            error = shown + ": state '" + st.name + "' is named twice";
            return false;
        }
        g.states.push_back(std::move(st));
    }
    // g.states[i] matches ss[i] because the first pass either added one state per entry or gave
    // up. The list no longer grows here, so the reference `st` stays valid.
    for (size_t i = 0; i < ss.size(); ++i) {
        const Json& s = ss[i];
        ControllerGraph::State& st = g.states[i];
        std::string where = shown + ": state '" + st.name + "'";
        for (const auto& [k, v] : s.items()) {
            if (k == "name" || k == "comment") continue;
            if (k == "clip") {
                // A name of the object's ClipPlayer, never a path.
                if (!v.is_string() || v.get<std::string>().find_first_of("/\\") != std::string::npos ||
                    v.get<std::string>().find("..") != std::string::npos) {
                    error = where + ": 'clip' expects a clip name, not " + v.dump();
                    return false;
                }
                st.clip = v.get<std::string>();
            } else if (k == "fade" || k == "speed") {
                float f = 0;
                // Only the fade is held to zero or more; a negative speed is accepted and plays
                // the clip backwards.
                if (!content::readNumber(v, f) || (k == "fade" && f < 0)) {
                    error = where + ": '" + k + "' expects a number";
                    return false;
                }
                (k == "fade" ? st.fade : st.speed) = f;
            } else if (k == "activate") {
                if (!readStrings(v, where + ": activate", st.activate, error)) return false;
            } else if (k == "deactivate") {
                if (!readStrings(v, where + ": deactivate", st.deactivate, error)) return false;
            } else if (k == "transitions") {
                if (!v.is_array()) {
                    error = where + ": 'transitions' expects a list";
                    return false;
                }
                for (size_t t = 0; t < v.size(); ++t) {
                    ControllerGraph::Transition tr;
                    if (!parseTransition(v[t], fmt::format("{}: transition {}", where, t), g, tr, error)) return false;
                    st.transitions.push_back(tr);
                }
            } else {
                error = where + ": unknown setting '" + k + "'";
                return false;
            }
        }
    }
    if (j.contains("any")) {
        const Json& a = j["any"];
        if (!a.is_array()) {
            error = shown + ": 'any' expects a list of transitions";
            return false;
        }
        for (size_t t = 0; t < a.size(); ++t) {
            ControllerGraph::Transition tr;
            if (!parseTransition(a[t], fmt::format("{}: any transition {}", shown, t), g, tr, error)) return false;
            g.any.push_back(tr);
        }
    }
    if (j.contains("start")) {
        // A value that isn't a string is turned into -1, so it ends in the same error as an
        // unknown name. Without a \"start\" key the graph's default is kept.
        g.start = j["start"].is_string() ? g.findState(j["start"].get<std::string>()) : -1;
        if (g.start < 0) {
            error = shown + ": 'start' names no state";
            return false;
        }
    }
    for (const auto& [k, v] : j.items())
        if (k != "parameters" && k != "states" && k != "any" && k != "start" && k != "comment") {
            error = shown + ": unknown setting '" + k + "'";
            return false;
        }
    out = std::move(g);
    return true;
}

// Takes null for no controller, a string for a file under assets, or an inline object. The old
// graph is dropped first, so a failed read leaves the reference empty. A file is parsed into a new
// graph on each read, so two fields naming it don't share one.
bool readGraph(const Json& j, void* member, LoadContext& ctx, std::string& error) {
    auto& ref = *static_cast<ControllerGraphRef*>(member);
    ref.graph.reset();
    if (j.is_null()) return true;
    auto g = std::make_shared<ControllerGraph>();
    if (j.is_string()) {
        std::string file = j.get<std::string>();
        // \"..\" is refused anywhere in the text, so even a file called \"a..b.json\" is turned
        // down.
        if (file.empty() || file.find("..") != std::string::npos || file.front() == '/') {
            error = "controller path '" + file + "' must be relative to assets/ and stay inside it";
            return false;
        }
        auto data = content::readJsonFile(ctx.assetPath(file), file, error);
        if (!data || !parseGraphJson(*data, file, *g, error)) return false;
    } else if (!parseGraphJson(j, "controller", *g, error)) {
        return false;
    }
    ref.graph = std::move(g);
    return true;
}

}  // namespace

bool ControllerGraph::parse(std::string_view text, const std::string& shownName, ControllerGraph& out,
                            std::string& error) {
    // When the text isn't valid JSON, j is empty and the message from parseJsonText stands.
    auto j = content::parseJsonText(std::string(text), shownName, error);
    return j && parseGraphJson(*j, shownName, out, error);
}

const FieldCodec& CodecFor<ControllerGraphRef>::get() {
    // A single static instance gives the codec a fixed address, by which a field's type can be
    // recognised, as ClipPlayer does for floats.
    static const FieldCodec c{"controller", &readGraph};
    return c;
}

// ------------------------------------------------------------------ component

void StateController::describe(Describe<StateController>& d) {
    d.SL_FIELD(graph).SL_FIELD(player).SL_FIELD(unscaledTime);
    d.op("SetBool", &StateController::SetBool)
        .op("SetTrigger", &StateController::SetTrigger)
        .op("ResetTrigger", &StateController::ResetTrigger);
}

// Starts over with the given graph: values_ gets one entry per parameter in graph order, which is
// what makes a parameter index valid for both. Values and triggers set earlier are lost. The start
// state is only selected here; its clip and object changes wait for start or the next advance. A
// null graph leaves current_ at -1, which advance takes as nothing to do.
void StateController::setGraph(std::shared_ptr<const ControllerGraph> g) {
    graph.graph = std::move(g);
    values_.clear();
    current_ = -1;
    entered_ = false;
    timeInState_ = 0;
    if (!graph.graph) return;
    for (const auto& p : graph.graph->params) values_.push_back(p.initial);
    current_ = graph.graph->start;
}

// Passing the graph back to its own setter is what fills values_. The parameter is taken by value,
// so the graph stays alive during the assignment.
void StateController::awake() { setGraph(graph.graph); }

void StateController::start() {
    // The flag keeps the start state from being entered twice if advance got there first. The -1
    // asks for the state's own fade.
    if (!entered_ && current_ >= 0) enter(current_, -1);
}

void StateController::onEnable() { AnimSystem::of(engine()).add(this); }

void StateController::onDisable() {
    if (AnimSystem* s = engine().service<AnimSystem>()) s->remove(this);
}

// `kind` only words the warning; the lookup goes by name alone. Without a graph every name counts
// as unknown.
int StateController::param(std::string_view name, const char* kind) const {
    int p = graph.graph ? graph.graph->findParam(name) : -1;
    if (p < 0)
        log::once(fmt::format("anim.param.{}.{}", object().path(), name), log::Level::Warn,
                  fmt::format("{}: StateController has no {} parameter '{}'", object().path(), kind, name));
    return p;
}

void StateController::setBool(std::string_view name, bool value) {
    if (int p = param(name, "bool"); p >= 0) values_[size_t(p)] = value;
}

bool StateController::getBool(std::string_view name) const {
    int p = param(name, "bool");
    return p >= 0 && values_[size_t(p)];
}

void StateController::setTrigger(std::string_view name) {
    if (int p = param(name, "trigger"); p >= 0) values_[size_t(p)] = true;
}

void StateController::resetTrigger(std::string_view name) {
    if (int p = param(name, "trigger"); p >= 0) values_[size_t(p)] = false;
}

const std::string& StateController::currentState() const {
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const std::string none;
    return graph.graph && current_ >= 0 ? graph.graph->states[size_t(current_)].name : none;
}

ClipPlayer* StateController::clipPlayer() const {
    // An unset `player` means the ClipPlayer on this same object. The result is null when the
    // chosen object has none, and callers check for that.
    Object* o = player ? player.get() : &object();
    return o->getComponent<ClipPlayer>();
}

// All conditions that are set must hold together, so a transition with none is taken the first
// time it is tried. current_ must be a valid state.
bool StateController::holds(const ControllerGraph::Transition& t) const {
    if (t.trigger >= 0 && !values_[size_t(t.trigger)]) return false;
    if (t.boolParam >= 0 && values_[size_t(t.boolParam)] != t.boolIs) return false;
    if (t.after >= 0 && timeInState_ < t.after) return false;
    if (t.afterClip) {
        const auto& st = graph.graph->states[size_t(current_)];
        ClipPlayer* cp = clipPlayer();
        // A clip that isn't playing counts as finished, because a once clip is halted at its end.
        // So does a state with no clip or no player. A clamped clip stays enabled but reaches 1
        // and passes too. A loop played forwards is wrapped back below 1, so it holds the
        // transition up until something stops it.
        if (!st.clip.empty() && cp && cp->isPlaying(st.clip)) {
            const ClipState* s = cp->state(st.clip);
            if (s && (s->speed >= 0 ? s->normalizedTime() < 1 : s->normalizedTime() > 0)) return false;
        }
    }
    return true;
}

// Activation comes before deactivation, so a path in both lists ends up inactive, and before the
// clip, so objects are switched on by the time it starts. Paths are looked up from this object,
// even when `player` points elsewhere.
void StateController::enter(int state, float fadeOverride) {
    current_ = state;
    timeInState_ = 0;
    entered_ = true;
    const ControllerGraph::State& st = graph.graph->states[size_t(state)];
    for (const std::string& path : st.activate) {
        if (Object* o = object().findChild(path))
            o->setActive(true);
        else
            log::once(fmt::format("anim.ctl.{}.{}", object().path(), path), log::Level::Warn,
                      fmt::format("{}: StateController state '{}': no object '{}'", object().path(), st.name, path));
    }
    for (const std::string& path : st.deactivate) {
        if (Object* o = object().findChild(path))
            o->setActive(false);
        else
            log::once(fmt::format("anim.ctl.{}.{}", object().path(), path), log::Level::Warn,
                      fmt::format("{}: StateController state '{}': no object '{}'", object().path(), st.name, path));
    }
    // A state without a clip leaves whatever the previous state started still playing.
    if (st.clip.empty()) return;
    ClipPlayer* cp = clipPlayer();
    if (!cp) {
        log::once(fmt::format("anim.ctl.noplayer.{}", object().path()), log::Level::Warn,
                  fmt::format("{}: StateController state '{}' has a clip but there is no ClipPlayer", object().path(),
                              st.name));
        return;
    }
    ClipState* s = cp->state(st.clip);
    if (!s) return;
    s->speed = st.speed;
    // crossFade keeps the current time, so it is set here, which also restarts a clip when its
    // state is entered again. Backward play has to begin at the end: at speed -1 a clip of 0.5 s
    // starts at 0.5, since at 0 it would already be over.
    s->time = st.speed < 0 ? s->length() : 0;
    // A transition fade of 0 is a hard cut and still overrides the state's fade; only a negative
    // one falls back.
    float fade = fadeOverride >= 0 ? fadeOverride : st.fade;
    cp->crossFade(st.clip, fade);
}

void StateController::advance(float dt) {
    if (!graph.graph || current_ < 0) return;
    // Covers a graph that was set after start had already run.
    if (!entered_) enter(current_, -1);
    const ControllerGraph& g = *graph.graph;
    auto tryList = [&](const std::vector<ControllerGraph::Transition>& list, bool fromAny) {
        // The first transition that holds wins, so the order in the JSON is the priority.
        for (const auto& t : list) {
            // A bool-only any-state transition into the current state would restart it every frame.
            if (fromAny && t.to == current_ && t.trigger < 0) continue;
            if (!holds(t)) continue;
            // Only the trigger of the transition taken is used up; others stay set and may fire on
            // a later advance.
            if (t.trigger >= 0) values_[size_t(t.trigger)] = false;
            enter(t.to, t.fade);
            return true;
        }
        return false;
    };
    // Any-state transitions go first, and the state's own list is tried only if none was taken. A
    // newly entered state's transitions wait for the next call, so a chain moves one state per
    // advance.
    if (!tryList(g.any, true)) tryList(g.states[size_t(current_)].transitions, false);
    // Added after the tests, so they see the time before this step. With `after` 0.5 and steps of
    // 0.2, a state entered in start is tested at 0, 0.2, 0.4 and 0.6 and leaves on the fourth
    // advance.
    timeInState_ += dt;
}

}  // namespace sl
