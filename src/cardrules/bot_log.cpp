/*
 * Reads once which levels the Python logger takes, filters lines by that table, and hands kept
 * lines over in order on flush.
 */
#include "cardrules/bot_log.hpp"

#include "toolkit/py_logger.hpp"

namespace quorv::cardrules {

LogLevels::LogLevels() : logger_(toolkit::python_logger()) {
    py::object is_enabled_for = logger_.attr("isEnabledFor");
    for (core::LogLevel level : {core::LogLevel::Debug, core::LogLevel::Info, core::LogLevel::Warning,
                                 core::LogLevel::Error}) {
        // The level itself is the index, so its values must stay within the four slots of
        // `enabled_`.
        enabled_[static_cast<std::size_t>(level)] = is_enabled_for(toolkit::python_level(level)).cast<bool>();
    }
}

void LogLevels::write(core::LogLevel level, const char* format, const py::tuple& args) const {
    logger_.attr("log")(toolkit::python_level(level), format, *args);
}

void DeferredLogSink::write(core::LogLevel level, std::string_view message) {
    if (enabled(level)) lines_.emplace_back(level, std::string(message));
}

void DeferredLogSink::flush() {
    // The lines leave the member before any is written. If the logger throws, run_released calls
    // flush() again from its handler, and this keeps lines from being written twice.
    auto lines = std::move(lines_);
    lines_.clear();
    for (const auto& [level, text] : lines) levels_.log(level, text.c_str());
}

}  // namespace quorv::cardrules
