// The run's random generator: seedable so headless runs repeat exactly.
#pragma once

#include <cstdint>
#include <random>

namespace sl {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }

    // Uniform in [a, b].
    float range(float a, float b) {
        if (b < a) std::swap(a, b);
        return std::uniform_real_distribution<float>(a, std::nextafter(b, b + 1.0f))(gen_);
    }
    // Whole number in a..b, both ends included.
    int rangeInt(int a, int b) {
        if (b < a) std::swap(a, b);
        return std::uniform_int_distribution<int>(a, b)(gen_);
    }
    // Index in 0..n-1; 0 for an empty range.
    size_t index(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(gen_); }
    float value01() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

}  // namespace sl
