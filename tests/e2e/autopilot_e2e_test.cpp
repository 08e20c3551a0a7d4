// [e2e][autopilot] the bot plays whole missions through the binary with a fixed seed: each
// shipped mission is won inside its limit, the campaign runs from the splash through every
// mission and banks each bonus, and a run repeats to the bit.
#include "tests/e2e/run_binary.h"
#include "tests/e2e/shipped_levels.h"

#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace sl {
namespace {

constexpr int kMaxLevels = 10;

nlohmann::json summaryOf(const e2e::RunResult& r) {
    auto line = e2e::summaryLine(r.out);
    return line.empty() ? nlohmann::json() : nlohmann::json::parse(line);
}

// A mission and a seed: the seed moves the soldiers' aim and the guns' spread, and with them
// where the fight goes.
struct MissionRun {
    int level, seed;
};
class AutopilotMission : public ::testing::TestWithParam<MissionRun> {};

TEST_P(AutopilotMission, WinsTheMissionInsideItsLimit) {
    const int level = GetParam().level;
    const int levels = e2e::shippedLevels();
    ASSERT_GE(levels, 1);
    if (level > levels) GTEST_SKIP() << "MainGame ships " << levels << " levels";
    auto dir = e2e::tempDir("win-" + std::to_string(level) + "-" + std::to_string(GetParam().seed));
    // The countdown is at most 70 s: a run that is still going at 120 s has lost its way.
    auto r = e2e::run("--headless --ads none --autoplay --seed " + std::to_string(GetParam().seed) +
                      " --seconds 120 --summary --level " + std::to_string(level) + " --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto s = summaryOf(r);
    EXPECT_EQ(s["level"], level) << r.out;
    EXPECT_EQ(s["outcome"], "won") << e2e::summaryLine(r.out);
    EXPECT_EQ(s["scene"], "LevelCompleted");
    EXPECT_EQ(s["kills"], s["enemies"]);
    EXPECT_GE(s["enemies"].get<int>(), 3);
    // The run ends as the result screen opens, inside the limit plus the intro and the ending.
    const double limit = Store((dir / "profile.db").string()).getFloat("Level" + std::to_string(level) + "Time");
    EXPECT_GT(limit, 0.0);
    EXPECT_LT(s["seconds"].get<double>(), limit + 2.0 + 4.0 + 3.0);
    EXPECT_GE(s["hits"].get<int>(), s["kills"].get<int>());
    EXPECT_GE(s["shots"].get<int>(), s["hits"].get<int>());
    std::filesystem::remove_all(dir);
}

std::vector<MissionRun> missionRuns() {
    std::vector<MissionRun> runs;
    for (const int seed : {11, 6})
        for (int level = 1; level <= kMaxLevels; ++level) runs.push_back({level, seed});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotMission, ::testing::ValuesIn(missionRuns()),
                         [](const ::testing::TestParamInfo<MissionRun>& p) {
                             return "Level" + std::to_string(p.param.level) + "Seed" + std::to_string(p.param.seed);
                         });

std::vector<nlohmann::json> missionLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"mission\"", 0) == 0) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(AutopilotCampaign, FromTheSplashEveryMissionIsWonInOrderAndEachBonusIsBanked) {
    auto dir = e2e::tempDir("campaign");
    const int levels = e2e::shippedLevels();
    auto r = e2e::run("--headless --autoplay --campaign --seed 5 --seconds 1800 --summary --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto missions = missionLines(r.out);
    ASSERT_EQ(int(missions.size()), levels) << r.out;
    int banked = 0;
    for (int i = 0; i < levels; ++i) {
        const auto& m = missions[size_t(i)];
        EXPECT_EQ(m["level"], i + 1) << m;
        EXPECT_EQ(m["outcome"], "won") << m;
        // The bonus adds the mission's coins, 3 a kill.
        EXPECT_EQ(m["banked"], 3 * m["kills"].get<int>()) << m;
        banked += m["banked"].get<int>();
    }
    auto last = summaryOf(r);
    EXPECT_EQ(last["won"], levels);
    EXPECT_EQ(last["coins"], 50 + banked);
    ASSERT_TRUE(last["unlocked"].is_array());
    EXPECT_EQ(int(last["unlocked"].size()), levels + 1) << last["unlocked"];
    Store profile((dir / "profile.db").string());
    const std::string afterLast = "Level" + std::to_string(levels + 1) + "Locked";
    EXPECT_TRUE(profile.has(afterLast));
    EXPECT_EQ(profile.getInt(afterLast), 0);
    EXPECT_EQ(profile.getInt("coins"), 50 + banked);
    std::filesystem::remove_all(dir);
}

TEST(AutopilotRepeat, TwoWholeMissionsWithTheSameSeedEndTheSame) {
    auto a = e2e::tempDir("repeat-a"), b = e2e::tempDir("repeat-b");
    const std::string args = "--headless --ads sim --autoplay --seed 3 --seconds 120 --summary --level 1 --data-dir ";
    auto ra = e2e::run(args + a.string()), rb = e2e::run(args + b.string());
    ASSERT_EQ(ra.exitCode, 0) << ra.out;
    auto sa = summaryOf(ra);
    ASSERT_TRUE(sa.contains("state_hash")) << ra.out;
    EXPECT_GT(sa["shots"].get<int>(), 0);  // a fight, not a walk
    EXPECT_EQ(e2e::summaryLine(ra.out), e2e::summaryLine(rb.out));
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

}  // namespace
}  // namespace sl
