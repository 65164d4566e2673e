#pragma once

// A random order of a list: random items not yet taken are drawn at most count + 3 times, then
// the items still missing follow in list order or in reverse list order, with equal chance.

#include "common/random_source.h"

#include <algorithm>
#include <vector>

namespace tabwright::engine {

template <typename T>
std::vector<T> shuffled(const std::vector<T>& list, common::RandomSource& random) {
    const int count = static_cast<int>(list.size());
    std::vector<bool> taken(list.size(), false);
    std::vector<T> order;
    for (int draw = 0; draw < count + 3 && static_cast<int>(order.size()) < count; ++draw) {
        const int i = random.below(count);
        if (!taken[static_cast<std::size_t>(i)]) {
            taken[static_cast<std::size_t>(i)] = true;
            order.push_back(list[static_cast<std::size_t>(i)]);
        }
    }
    std::vector<T> missing;
    for (int i = 0; i < count; ++i) {
        if (!taken[static_cast<std::size_t>(i)]) {
            missing.push_back(list[static_cast<std::size_t>(i)]);
        }
    }
    if (random.below(2) == 1) {
        std::reverse(missing.begin(), missing.end());
    }
    order.insert(order.end(), missing.begin(), missing.end());
    return order;
}

} // namespace tabwright::engine
