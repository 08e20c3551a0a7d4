// One benchmark binary for every area: each bench/*_bench.cpp registers its own cases.
//
// On the console it also prints how the patrol's cost grows: the time per step, and the moves'
// and rays' shares of it, per doubling of the soldiers from one size to the next. A growth of
// 2.0 is linear; the figure that matters is how far above it the bigger patrols climb.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <unistd.h>

namespace {

class GrowthReporter final : public benchmark::ConsoleReporter {
public:
    explicit GrowthReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_name.function_name != "BM_Patrol" || r.error_occurred) continue;
            // With repetitions the median stands for the size; a single run stands for itself.
            if (!r.aggregate_name.empty() && r.aggregate_name != "median") continue;
            const int n = std::atoi(r.run_name.args.c_str());
            if (n <= 0) continue;
            Figures& f = patrol_[n];
            f.step = r.GetAdjustedRealTime();
            f.moves = counter(r, "move_us");
            f.rays = counter(r, "ray_us");
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (patrol_.size() < 2) return;
        std::printf("BM_Patrol growth per doubling of the soldiers (2.0 is linear):\n");
        auto growth = [](double small, double big, double doublings) {
            return small > 0 && big > 0 ? std::pow(big / small, 1.0 / doublings) : NAN;
        };
        for (auto a = patrol_.begin(), b = std::next(a); b != patrol_.end(); ++a, ++b) {
            const double doublings = std::log2(static_cast<double>(b->first) / a->first);
            std::printf("  %d to %d: step %.2f, moves %.2f, rays %.2f\n", a->first, b->first,
                        growth(a->second.step, b->second.step, doublings),
                        growth(a->second.moves, b->second.moves, doublings),
                        growth(a->second.rays, b->second.rays, doublings));
        }
    }

private:
    struct Figures {
        double step = 0, moves = 0, rays = 0;
    };
    static double counter(const Run& r, const char* name) {
        auto it = r.counters.find(name);
        return it == r.counters.end() ? 0 : static_cast<double>(it->second);
    }
    std::map<int, Figures> patrol_;
};

}  // namespace

int main(int argc, char** argv) {
    // Another output format asked for on the command line keeps its own reporter.
    bool console = true;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format", 18) == 0 && std::strstr(argv[i], "console") == nullptr)
            console = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (console) {
        GrowthReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                      : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
