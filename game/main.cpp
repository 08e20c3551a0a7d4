// strikeline: the game's entry point. Parses the command line and hands over to the engine.
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/store/store.h"
#include "game/frontend/ScreenReport.h"
#include "game/frontend/register_startup.h"
#include "game/mission/GameLogic.h"
#include "game/player/Autopilot.h"
#include "game/register_game.h"
#include "game/weapons/WeaponBehavior.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// NaN passes a range check (every comparison with it is false) and would run for ever.
const CLI::Validator finiteSeconds(
    [](std::string& text) -> std::string {
        // strtod, not from_chars: the browser build's standard library has no floating-point
        // from_chars. It also reads spaces, '+' and hex, which from_chars refuses; so do we.
        const bool plain = !text.empty() && text.find_first_of(" \t\n+xX") == std::string::npos;
        char* end = nullptr;
        const double v = plain ? std::strtod(text.c_str(), &end) : 0.0;
        if (!plain || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0)
            return "must be a number of seconds, 0 or more";
        return {};
    },
    "SECONDS");

// Digits only and within 64 bits: "-1" and 10^23 must not become some other seed.
const CLI::Validator wholeSeed(
    [](std::string& text) -> std::string {
        uint64_t v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || text[0] == '-' || ec != std::errc() || end != text.data() + text.size())
            return "must be a whole number from 0 to 18446744073709551615";
        return {};
    },
    "SEED");

// Resident memory of this process in MiB; 0 where the system does not say.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One line of JSON for a mission of a campaign, printed as its result screen is left. A long
// run adds the resident memory, which a soak watches.
void printMissionLine(sl::Engine& engine, const sl::Autopilot::MissionResult& r, bool memory) {
    fmt::print(
        "{{\"mission\": {}, \"outcome\": \"{}\", \"level\": {}, \"kills\": {}, \"enemies\": {}, "
        "\"coins\": {}, \"banked\": {}, \"seconds\": {:.3f}, \"frames\": {}, \"shots\": {}, "
        "\"hits\": {}, \"state_hash\": \"{}\"{}}}\n",
        r.mission, r.won ? "won" : "lost", r.level, r.kills, r.enemies, r.coins, r.banked, r.seconds, r.frames, r.shots,
        r.hits, sl::stateHash(engine, sl::store()), memory ? fmt::format(", \"rss_mb\": {:.1f}", residentMiB()) : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    sl::AppOptions o;
    CLI::App cli{"Strikeline - a first-person military shooter"};
    cli.add_flag("--headless", o.headless, "run without a window or sound device");
    cli.add_option("--scene", o.scene, "start at this scene instead of the splash");
    cli.add_option("--seconds", o.seconds, "stop after this many seconds")->check(finiteSeconds);
    cli.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seed", o.seed, "seed of the random generator")->check(wholeSeed);
    cli.add_option("--data-dir", o.dataDir, "folder of the player profile and the log");
    cli.add_flag("--summary", o.summary, "print one line of JSON at exit");
    cli.add_option("--log-level", o.logLevel, "debug, info, warn, error or off");
    cli.add_flag("--check-content", o.checkContent, "check every file under assets/ and exit");
    cli.add_option("--assets", o.assetsDir, "assets folder");
    cli.add_option("--screenshot", o.screenshot, "write the last frame to this PNG file");
    cli.add_option("--width", o.width, "window width")->check(CLI::Range(320, 7680));
    cli.add_option("--height", o.height, "window height")->check(CLI::Range(240, 4320));
    cli.add_option("--quality", o.quality, "graphics quality: low, medium or high")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    cli.add_option("--script", o.script, "a scripted session: JSON list of presses");
    cli.add_option("--record", o.record, "write every input event of the run to this file");
    cli.add_option("--replay", o.replay, "feed the input events of a recorded run back");
    cli.add_option("--ads", o.ads, "ad networks: sim (simulated) or none (never fill)")
        ->check(CLI::IsMember({"sim", "none"}));
    cli.add_option("--level", o.level, "go straight into mission N")->check(CLI::Range(1, 1000));
    cli.add_flag("--autoplay", o.autoplay, "a bot plays through the touch controls");
    bool campaign = false;
    cli.add_flag("--campaign", campaign,
                 "with --autoplay: from the splash through every mission in order, one summary line each")
        ->needs("--autoplay")
        ->excludes("--level");
    int missions = 0;
    bool stopWhenPlaying = false;
    bool trace = false;
    cli.add_flag("--autoplay-trace", trace, "with --autoplay: log what the bot does and why")->needs("--autoplay");
    cli.add_flag("--stop-when-playing", stopWhenPlaying,
                 "with --autoplay: end the run at the first frame of play, once the objective is accepted")
        ->needs("--autoplay");
    cli.add_option("--missions", missions, "with --campaign: play this many missions, round the levels again and again")
        ->needs("--campaign")
        ->check(CLI::Range(1, 100000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }

    sl::GameHooks hooks;
    hooks.registerComponents = [] { sl::registerGameComponents(); };
    hooks.beforeFirstScene = [campaign, missions, stopWhenPlaying, trace](sl::Engine& engine,
                                                                          const sl::AppOptions& opt) {
        sl::installStartupServices(engine, opt.ads, opt.headless);
        if (opt.autoplay) {
            sl::Autopilot& bot = sl::Autopilot::install(engine);
            bot.campaign = campaign;
            bot.missions = missions;
            bot.stopWhenPlaying = stopWhenPlaying;
            bot.trace = trace;
            // A campaign reports each mission as it ends; a single mission's result is the run's
            // own summary line.
            if (campaign && opt.summary)
                bot.onResult = [missions](sl::Engine& e, const sl::Autopilot::MissionResult& r) {
                    printMissionLine(e, r, missions > 0);
                };
        }
        if (opt.level > 0) {
            // A shortcut for testing and for players who want straight in.
            sl::store().setInt("levelSelected", opt.level);
            sl::store().flush();
        }
    };
    hooks.summaryFields = [](sl::Engine& engine, std::vector<std::pair<std::string, std::string>>& f) {
        sl::GameLogic::Tally t = sl::GameLogic::instance ? sl::GameLogic::instance->tally() : sl::GameLogic::lastTally;
        const std::string& scene = f.front().second;
        const char* outcome = scene == "\"LevelCompleted\"" ? "won"
                              : scene == "\"LevelFailed\""  ? "lost"
                              : sl::GameLogic::instance     ? "playing"
                                                            : "none";
        f.push_back({"level", std::to_string(t.level)});
        f.push_back({"kills", std::to_string(t.kills)});
        f.push_back({"enemies", std::to_string(t.enemies)});
        f.push_back({"coins", std::to_string(sl::store().getInt("coins"))});
        f.push_back({"outcome", std::string("\"") + outcome + "\""});
        sl::addScreenReport(engine, f);
        if (const sl::Autopilot* bot = sl::Autopilot::of(engine); bot && bot->campaign) {
            // The levels a player can now open: lock keys written 0, for as many levels as the
            // game has and the one after the last (which the last win writes).
            std::string open;
            int won = 0;
            for (const auto& r : bot->results()) won += r.won ? 1 : 0;
            const int levels = std::max(10, bot->results().empty() ? 0 : bot->results().back().level);
            for (int n = 1; n <= levels + 1; ++n)
                if (const std::string key = "Level" + std::to_string(n) + "Locked";
                    sl::store().has(key) && sl::store().getInt(key) == 0)
                    open += (open.empty() ? "" : ", ") + std::to_string(n);
            f.push_back({"missions", std::to_string(bot->results().size())});
            f.push_back({"won", std::to_string(won)});
            f.push_back({"unlocked", "[" + open + "]"});
        }
        f.push_back({"shots", std::to_string(sl::WeaponBehavior::runTally.shots)});
        f.push_back({"hits", std::to_string(sl::WeaponBehavior::runTally.hits)});
        // Where the player stands: two runs with the same seed and input must agree to the bit.
        if (sl::GameLogic::instance && sl::GameLogic::instance->player) {
            sl::Vec3 p = sl::GameLogic::instance->player->position();
            f.push_back(
                {"player", "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]"});
        }
    };
    if (o.level > 0 && o.scene.empty()) o.scene = "MainGame";
    return sl::runApplication(o, hooks);
}
