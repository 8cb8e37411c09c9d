#pragma once
// Delays between reconnection attempts: the first delay, doubling, never above the cap.
#include <chrono>

namespace quorv::core::ws {

class Backoff {
public:
    explicit Backoff(std::chrono::milliseconds cap, std::chrono::milliseconds first = std::chrono::seconds(1));

    // The delay to wait before the next attempt; the one after it is twice as long.
    std::chrono::milliseconds next();

    // After a connection that opened: the next delay is the first one again.
    void reset();

private:
    std::chrono::milliseconds cap_;
    std::chrono::milliseconds first_;
    std::chrono::milliseconds current_;
};

}  // namespace quorv::core::ws
