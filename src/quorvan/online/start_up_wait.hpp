#pragma once
// A start signed in by stored tokens opens the presence socket while the table screen is still
// being built and before the profile names the account: an event that needs them waits for them.
#include <chrono>

#include "toolkit/threads.hpp"

namespace quorv::quorvan::online {

constexpr double kStartUpWaitSeconds = 10.0;

// Polls `ready` (called with the GIL held) with the GIL released between the calls, for at most
// kStartUpWaitSeconds; returns its last answer.
template <typename Ready>
bool wait_for_start_up(Ready&& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartUpWaitSeconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        toolkit::sleep_released(0.05);
    }
    return true;
}

}  // namespace quorv::quorvan::online
