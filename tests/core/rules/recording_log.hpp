/*
 * A log sink for tests that stores copies of the messages in order, so a test can compare the
 * exact lines afterwards.
 */
#pragma once
#include <string>
#include <vector>

#include "core/log/log_sink.hpp"

namespace quorv::rules::testing {

// Keeps every line, at every level.
class RecordingLog final : public core::LogSink {
public:
    // Always true, so that code which asks before writing still logs.
    [[nodiscard]] bool enabled(core::LogLevel) const override { return true; }
    void write(core::LogLevel, std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

}  // namespace quorv::rules::testing
