// One benchmark binary for every area: each bench/*_bench.cpp registers its own cases.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
