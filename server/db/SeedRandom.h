#pragma once

#include <cstdint>
#include <vector>

namespace travo::db {

// A small deterministic generator (splitmix64): the same seed gives the same data on every
// platform, unlike the standard distributions.
class SeedRandom {
public:
    explicit SeedRandom(std::uint64_t seed) : state_(seed) { }

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number in [low, high].
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

    // True with the given chance in percent.
    bool chance(int percent) { return between(1, 100) <= percent; }

    template <typename T> const T& pick(const std::vector<T>& items)
    {
        return items[next() % items.size()];
    }

private:
    std::uint64_t state_;
};

} // namespace travo::db
