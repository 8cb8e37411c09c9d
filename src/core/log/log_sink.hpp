#pragma once
// Where core code sends its log lines. The Python bindings connect a sink that forwards
// to the logger "quorvan"; core tests connect a recording sink.
#include <string_view>

namespace quorv::core {

enum class LogLevel { Debug, Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    // Lets callers skip building costly text for a level nobody reads.
    [[nodiscard]] virtual bool enabled(LogLevel level) const = 0;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

// A sink that drops everything; for callers that do not log.
class NullLogSink final : public LogSink {
public:
    [[nodiscard]] bool enabled(LogLevel) const override { return false; }
    void write(LogLevel, std::string_view) override {}
};

}  // namespace quorv::core
