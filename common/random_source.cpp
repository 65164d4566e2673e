/*
 * Seeds a generator from the high-resolution clock, and draws uniform indices from the object's
 * Mersenne Twister engine.
 */
#include "common/random_source.h"

#include <chrono>

namespace common {

RandomSource RandomSource::fromClock() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return RandomSource(static_cast<std::uint64_t>(now));
}

int RandomSource::below(int n) {
    if (n <= 0) {
        return 0;
    }
    std::uniform_int_distribution<int> pick(0, n - 1);
    return pick(m_engine);
}

} // namespace common
