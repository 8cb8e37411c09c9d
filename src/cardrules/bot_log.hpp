#pragma once
// Log lines of work that runs without the GIL: the levels the logger "quorvan" reads are
// looked up before the work starts, the lines are kept in order and written afterwards.
#include <pybind11/pybind11.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/log/log_sink.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::cardrules {

namespace py = pybind11;

// The levels the logger "quorvan" reads, looked up once when a public call starts (the
// logging module's lookups take its lock), and the logger itself to write to. Needs the GIL.
class LogLevels {
public:
    LogLevels();
    [[nodiscard]] bool enabled(core::LogLevel level) const { return enabled_[static_cast<std::size_t>(level)]; }
    // logger.log(level, format, *args) when the level is read. Needs the GIL.
    template <typename... Args>
    void log(core::LogLevel level, const char* format, Args&&... args) const {
        if (enabled(level)) write(level, format, py::make_tuple(std::forward<Args>(args)...));
    }
    template <typename... Args>
    void debug(const char* format, Args&&... args) const {
        log(core::LogLevel::Debug, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void info(const char* format, Args&&... args) const {
        log(core::LogLevel::Info, format, std::forward<Args>(args)...);
    }

private:
    void write(core::LogLevel level, const char* format, const py::tuple& args) const;

    py::object logger_;
    std::array<bool, 4> enabled_{};
};

class DeferredLogSink final : public core::LogSink {
public:
    explicit DeferredLogSink(const LogLevels& levels) : levels_(levels) {}
    [[nodiscard]] bool enabled(core::LogLevel level) const override { return levels_.enabled(level); }
    void write(core::LogLevel level, std::string_view message) override;
    // Writes the kept lines to the logger; needs the GIL.
    void flush();

private:
    const LogLevels& levels_;
    std::vector<std::pair<core::LogLevel, std::string>> lines_;
};

// Runs `work(sink)` with the GIL released, then writes its log lines, also when it throws.
template <typename Work>
auto run_released(Work&& work, const LogLevels& levels = LogLevels()) {
    DeferredLogSink sink(levels);
    try {
        auto result = [&] {
            toolkit::ReleasedGil release;
            return work(static_cast<core::LogSink&>(sink));
        }();
        sink.flush();
        return result;
    } catch (...) {
        sink.flush();
        throw;
    }
}

}  // namespace quorv::cardrules
