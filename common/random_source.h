#pragma once

// The one random generator of a run: seeded once, from the clock unless a seed is given, so that a
// run can be repeated exactly with its seed.

#include <cstdint>
#include <random>

namespace common {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : m_seed(seed), m_engine(seed) {}
    static RandomSource fromClock();

    std::uint64_t seed() const { return m_seed; }
    // A uniform index below n; 0 when n is 0 or less.
    int below(int n);

private:
    std::uint64_t m_seed;
    std::mt19937_64 m_engine;
};

} // namespace common
