#include "cardrules/bot_log.hpp"

#include "toolkit/py_logger.hpp"

namespace quorv::cardrules {

namespace {

std::size_t slot(core::LogLevel level) { return static_cast<std::size_t>(level); }

}  // namespace

DeferredLogSink::DeferredLogSink() {
    for (core::LogLevel level : {core::LogLevel::Debug, core::LogLevel::Info, core::LogLevel::Warning,
                                 core::LogLevel::Error}) {
        enabled_[slot(level)] = toolkit::log_enabled(level);
    }
}

bool DeferredLogSink::enabled(core::LogLevel level) const { return enabled_[slot(level)]; }

void DeferredLogSink::write(core::LogLevel level, std::string_view message) {
    if (enabled(level)) lines_.emplace_back(level, std::string(message));
}

void DeferredLogSink::flush() {
    auto lines = std::move(lines_);
    lines_.clear();
    for (const auto& [level, text] : lines) toolkit::log_message(level, text.c_str(), py::tuple());
}

}  // namespace quorv::cardrules
