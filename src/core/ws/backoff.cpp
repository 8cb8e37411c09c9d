/*
 * Turns one stored delay, current_, into capped and randomly shortened waits.
 */
#include "core/ws/backoff.hpp"

#include <algorithm>
#include <cmath>

namespace quorv::core::ws {

// Both delays are at least 1 ms, since doubling zero would never grow.
Backoff::Backoff(std::chrono::milliseconds cap, std::chrono::milliseconds first, double jitter, std::uint64_t seed)
    : cap_(std::max(cap, std::chrono::milliseconds(1))), first_(std::max(first, std::chrono::milliseconds(1))),
      current_(first_), jitter_(std::clamp(jitter, 0.0, 1.0)), random_(seed) {}

// First 1000 and cap 5000 without jitter give 1000, 2000, 4000, 5000, 5000; current_ stops at
// 8000.
std::chrono::milliseconds Backoff::next() {
    const auto nominal = std::min(current_, cap_);
    if (current_ < cap_) current_ *= 2;
    std::uniform_real_distribution<double> share(1.0 - jitter_, 1.0);
    const auto spread = static_cast<long long>(std::llround(static_cast<double>(nominal.count()) * share(random_)));
    return std::chrono::milliseconds(std::max(spread, 1LL));
}

void Backoff::reset() { current_ = first_; }

}  // namespace quorv::core::ws
