// The store work of a kill (what GameLogic.RobotKilled does to the profile: read the mission's
// reward, add to it, write it and flush) on a real profile file, timed on the calling thread.
#include "engine/core/log.h"
#include "engine/store/store.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace sl {
namespace {

void BM_KillStoreCommit(benchmark::State& state) {
    log::setLevel(log::Level::Warn);
    auto dir = std::filesystem::temp_directory_path() / ("sl-store-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        Store store((dir / "profile.db").string());
        // A profile past its first run: the keys the game keeps.
        store.setInt("settingsDone8", 2000);
        for (int n = 1; n <= 10; ++n) {
            store.setInt("Level" + std::to_string(n) + "Locked", n > 1);
            store.setFloat("Level" + std::to_string(n) + "Time", n <= 5 ? 65.0f : 70.0f);
        }
        for (int n = 1; n <= 5; ++n) store.setInt("gun" + std::to_string(n) + "Purchased", n == 1);
        store.setInt("coins", 50);
        store.setInt("levelSelected", 1);
        store.flush();
        for (auto _ : state) {
            store.setInt("RewardForThisLevel", store.getInt("RewardForThisLevel") + 3);
            store.flush();
        }
    }
    std::filesystem::remove_all(dir);
    log::setLevel(log::Level::Info);
}
BENCHMARK(BM_KillStoreCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace sl
