// Input recordings: the events that reached the service, with the frame each arrived in.
#include "engine/content/json_util.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>

namespace sl {

// Records queued events with their frame number, saves them as JSON and feeds a loaded recording
// back into the same queue. record copies the queue without consuming it, and replayInto appends
// the events that are due, moving a cursor through the replay list. That cursor relies on frames
// never decreasing, which loadReplay checks before it accepts a file.
void Input::record(uint64_t frame) {
    for (const Event& e : queue_) recorded_.push_back({frame, e});
}

// Uses <= so that events from a skipped frame are still delivered. With events at frames 3, 3 and
// 7, a call for frame 5 queues both 3s in order and stops at 7.
void Input::replayInto(uint64_t frame) {
    while (replayNext_ < replay_.size() && replay_[replayNext_].frame <= frame)
        queue_.push_back(replay_[replayNext_++].event);
}

bool Input::saveRecording(const std::string& path, std::string& error) const {
    nlohmann::json events = nlohmann::json::array();
    for (const Recorded& r : recorded_) {
        const Event& e = r.event;
        // Enums are stored as plain numbers, so reordering Event::Type, TouchPhase, Key or the
        // button and axis enums changes what existing recordings mean.
        events.push_back({{"frame", r.frame},
                          {"type", int(e.type)},
                          {"code", int(e.code)},
                          {"down", e.down},
                          {"phase", int(e.phase)},
                          {"id", e.id},
                          {"pos", {e.pos.x, e.pos.y}},
                          {"value", e.value}});
    }
    std::ofstream out(path);
    if (!out) {
        error = "input recording '" + path + "' cannot be written";
        return false;
    }
    out << nlohmann::json{{"version", 1}, {"events", events}}.dump(1) << "\n";
    return static_cast<bool>(out);
}

bool Input::loadReplay(const std::string& path, std::string& error) {
    std::string text, why;
    if (!content::readTextFile(path, path, content::kMaxJsonBytes, text, why)) {
        error = "input recording '" + path + "' cannot be read (" + why + ")";
        return false;
    }
    auto parsed = content::parseJsonText(text, path, why);
    if (!parsed) {
        error = "not an input recording: " + why;
        return false;
    }
    nlohmann::json& j = *parsed;
    // The object test comes first because value() throws on anything that is not an object.
    if (!j.is_object() || j.value("version", 0) != 1 || !j.contains("events") || !j["events"].is_array()) {
        error = path + ": not an input recording (expected {\"version\": 1, \"events\": [...]})";
        return false;
    }
    // Events collect in a local list, so a bad entry leaves any earlier replay as it was.
    std::vector<Recorded> loaded;
    uint64_t last = 0;
    size_t index = 0;
    for (const auto& ev : j["events"]) {
        // Counted before parsing, so error messages number events from 1.
        ++index;
        // at() throws on a missing field and get() on a wrong type; the catch turns these and the
        // range errors below into one message naming the event.
        try {
            Recorded r;
            r.frame = ev.at("frame").get<uint64_t>();
            int type = ev.at("type").get<int>(), phase = ev.at("phase").get<int>(), code = ev.at("code").get<int>();
            // Checked before the casts to enums and to the 8-bit code. Equal frames are allowed:
            // 4, 4, 6 passes, while 4, 3 is rejected.
            if (type < 0 || type > Event::ReleaseAll || phase < 0 || phase > int(TouchPhase::Cancelled) || code < 0 ||
                code > 255 || r.frame < last)
                throw std::out_of_range("value out of range");
            r.event.type = Event::Type(type);
            r.event.code = static_cast<uint8_t>(code);
            r.event.down = ev.at("down").get<bool>();
            r.event.phase = TouchPhase(phase);
            const auto& id = ev.at("id");
            // The id is tested as a 64-bit value because get<int>() would narrow a larger number
            // silently.
            if (!id.is_number_integer() || id.get<int64_t>() < std::numeric_limits<int>::min() ||
                id.get<int64_t>() > std::numeric_limits<int>::max())
                throw std::out_of_range("id out of range");
            r.event.id = id.get<int>();
            if (!content::readNumber(ev.at("pos").at(0), r.event.pos.x) ||
                !content::readNumber(ev.at("pos").at(1), r.event.pos.y) ||
                !content::readNumber(ev.at("value"), r.event.value))
                throw std::out_of_range("pos or value is not a number in range");
            last = r.frame;
            loaded.push_back(r);
        } catch (const std::exception& e) {
            error = path + ": event " + std::to_string(index) + ": " + e.what();
            return false;
        }
    }
    // Reached only when every event parsed. The cursor returns to 0 so the new list plays from its
    // start.
    replay_ = std::move(loaded);
    replayNext_ = 0;
    replaying_ = true;
    return true;
}

}  // namespace sl

namespace sl {
// Counts events captured by record, not those loaded for replay.
size_t Input::recordedEvents() const { return recorded_.size(); }
}  // namespace sl
