#include "core/ws/backoff.hpp"

#include <algorithm>

namespace quorv::core::ws {

Backoff::Backoff(std::chrono::milliseconds cap, std::chrono::milliseconds first)
    : cap_(std::max(cap, std::chrono::milliseconds(1))), first_(first), current_(first) {}

std::chrono::milliseconds Backoff::next() {
    const auto delay = std::min(current_, cap_);
    if (current_ < cap_) current_ *= 2;
    return delay;
}

void Backoff::reset() { current_ = first_; }

}  // namespace quorv::core::ws
