// A small state machine over bool and trigger parameters whose states play clips on a
// ClipPlayer and switch objects on or off (popup close, quit panel, promotion icon).
//
//   { "parameters": { "Close": "trigger", "Animate": "bool" },
//     "start": "Open",
//     "states": [
//       { "name": "Open", "clip": "PopupOpen" },
//       { "name": "Closed", "clip": "PopupClose", "fade": 0.05, "deactivate": ["Glow"] } ],
//     "any": [ { "to": "Closed", "trigger": "Close" } ] }
//
// A transition ({"to", "trigger", "bool" + "is", "afterClip", "after", "fade"}) is taken when
// all its conditions hold; the trigger it names is used up. "any" transitions are tried before
// the current state's own. One transition per frame.
#pragma once

#include "engine/core/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct ControllerGraph {
    enum class ParamKind : uint8_t { Bool, Trigger };
    struct Param {
        std::string name;
        ParamKind kind = ParamKind::Bool;
        bool initial = false;
    };
    struct Transition {
        int to = -1;
        int trigger = -1;  // parameter index
        int boolParam = -1;
        bool boolIs = true;
        bool afterClip = false;  // the state's clip has finished
        float after = -1;        // seconds in the state
        float fade = -1;         // overrides the target state's fade
    };
    struct State {
        std::string name;
        std::string clip;
        float fade = 0;    // cross-fade into the clip
        float speed = 1;
        std::vector<std::string> activate, deactivate;  // object paths from the controller's object
        std::vector<Transition> transitions;
    };
    std::vector<Param> params;
    std::vector<State> states;
    std::vector<Transition> any;
    int start = 0;

    // Parses graph JSON text; errors name `shownName` and the state or transition.
    static bool parse(std::string_view text, const std::string& shownName, ControllerGraph& out, std::string& error);
    int findParam(std::string_view name) const;
    int findState(std::string_view name) const;
};

// Scene data: an inline graph object or a path to a graph file under assets/.
struct ControllerGraphRef {
    std::shared_ptr<const ControllerGraph> graph;
};

template <>
struct CodecFor<ControllerGraphRef> {
    static const FieldCodec& get();
};

class ClipPlayer;

class StateController final : public Component {
    SL_COMPONENT(StateController)
public:
    ControllerGraphRef graph;
    ObjectRef player;  // object with the ClipPlayer; the own object when not set
    bool unscaledTime = false;

    static void describe(Describe<StateController>& d);
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

    // Unknown parameter names are logged once and ignored.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    const std::string& currentState() const;
    bool isInState(std::string_view name) const { return currentState() == name; }
    float timeInState() const { return timeInState_; }

    // Takes at most one transition, then lets time pass in the state.
    void advance(float dt);
    void setGraph(std::shared_ptr<const ControllerGraph> g);

    // Scene and message operations.
    void SetBool(std::string name, bool value) { setBool(name, value); }
    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }

private:
    int param(std::string_view name, const char* kind) const;
    bool holds(const ControllerGraph::Transition& t) const;
    void enter(int state, float fadeOverride);
    ClipPlayer* clipPlayer() const;

    std::vector<bool> values_;
    int current_ = -1;
    float timeInState_ = 0;
    bool entered_ = false;
};

}  // namespace sl
