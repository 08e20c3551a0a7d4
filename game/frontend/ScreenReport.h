// What a script can see of the screen at the end of a run, for the run summary: the countdown
// as shown, the view's heading, the focused menu button, the result screen's figures and how
// long the autopilot was ever held up. Scripts and the whole-game tests read these.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sl {

class Engine;

// Appends "name": value pairs (values already JSON) for what is on screen now.
void addScreenReport(Engine& engine, std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace sl
