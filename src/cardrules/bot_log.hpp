#pragma once
// Log lines of work that runs without the GIL: the levels the logger "quorvan" reads are
// looked up before the work starts, the lines are kept in order and written afterwards.
#include <pybind11/pybind11.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/log/log_sink.hpp"

namespace quorv::cardrules {

namespace py = pybind11;

class DeferredLogSink final : public core::LogSink {
public:
    DeferredLogSink();  // needs the GIL
    [[nodiscard]] bool enabled(core::LogLevel level) const override;
    void write(core::LogLevel level, std::string_view message) override;
    // Writes the kept lines to the logger; needs the GIL.
    void flush();

private:
    std::array<bool, 4> enabled_{};
    std::vector<std::pair<core::LogLevel, std::string>> lines_;
};

// Runs `work(sink)` with the GIL released, then writes its log lines, also when it throws.
template <typename Work>
auto run_released(Work&& work) {
    DeferredLogSink sink;
    try {
        auto result = [&] {
            py::gil_scoped_release release;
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
