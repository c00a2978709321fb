// The programs' random numbers: fractions in [0, 1) from a seed, the same
// sequence for the same seed on every backend.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace gz {

class Chance {
public:
    explicit Chance(double seed = 0.001) { randomize(seed); }
    // Seeds from a number such as the seconds since midnight; fractions of
    // a second count, so two starts a tick apart differ.
    void randomize(double seed) {
        rng_.seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::llround(seed * 1000.0))));
    }
    // The top 53 bits as a fraction: never 1.0.
    double rnd() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 rng_;
};

}  // namespace gz
