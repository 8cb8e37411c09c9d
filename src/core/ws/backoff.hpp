#pragma once
// Delays between reconnection attempts: the first delay, doubling, never above the cap, each
// one shortened by a random part of up to `jitter` of it, so that clients cut off together do
// not all come back in the same instant.
#include <chrono>
#include <cstdint>
#include <random>

namespace quorv::core::ws {

class Backoff {
public:
    // `jitter` is clamped to [0, 1]; 0 gives the plain doubling sequence.
    Backoff(std::chrono::milliseconds cap, std::chrono::milliseconds first, double jitter, std::uint64_t seed);

    // The delay to wait before the next attempt; the one after it is up to twice as long.
    std::chrono::milliseconds next();

    // After a connection that opened: the next delay is the first one again.
    void reset();

private:
    std::chrono::milliseconds cap_;
    std::chrono::milliseconds first_;
    std::chrono::milliseconds current_;
    double jitter_;
    std::mt19937_64 random_;
};

}  // namespace quorv::core::ws
