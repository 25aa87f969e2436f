#pragma once

#include <cstddef>
#include <cstdint>

namespace Bench {

/// A seeded linear congruential generator: the same cases and queries on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t bound) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((state_ >> 33) % bound);
    }

private:
    std::uint64_t state_;
};

} // namespace Bench
