#pragma once
// C++ side of the Python logger "quorvan".
//
// Messages keep Python's lazy %-formatting: the format and its arguments go to the logger
// as they are, so `%s` of a list of cards prints the Python repr. Check debug_enabled()
// before building costly debug arguments.
//
// Every logger handed out here (and the root logger, which takes the start's first lines)
// escapes the control characters of the texts a record's arguments bring into its line,
// whoever logs through it: no text from outside can end a log line and start a forged one.
// The format is the caller's own text and stays as it is. Kivy's logger, whose messages
// hold outside text in the format itself (a picture's name), escapes its messages whole, and
// every traceback is written with its exception's texts escaped.
#include <pybind11/pybind11.h>

#include <string>

#include "core/log/log_sink.hpp"

namespace quorv::toolkit {

namespace py = pybind11;

inline constexpr const char* kLoggerName = "quorvan";
inline constexpr const char* kToolkitLoggerName = "kivy";

// logging.getLogger(name), escaping its records; the logging module caches loggers by name.
py::object python_logger(const char* name = kLoggerName);

// Gives a logger or a handler the escaping of the loggers above, once: every record it passes
// on or writes is escaped, whichever logger made it.
void add_escaping_filter(const py::object& filterer);

// `text` as one log line may hold it: C0 and C1 control characters, DEL, the line and
// paragraph separators and lone surrogates written as Python's repr writes them ("\n",
// "\x1b", "\u2028", "\udc80"). A text without any is returned as it is.
py::str escaped_for_log(const py::str& text);

int python_level(core::LogLevel level);

bool log_enabled(core::LogLevel level, const char* logger_name = kLoggerName);

// logger.log(level, format, *args). Needs the GIL.
void log_message(core::LogLevel level, const char* format, const py::tuple& args,
                 const char* logger_name = kLoggerName);

template <typename... Args>
void log_debug(const char* format, Args&&... args) {
    log_message(core::LogLevel::Debug, format, py::make_tuple(std::forward<Args>(args)...));
}
template <typename... Args>
void log_info(const char* format, Args&&... args) {
    log_message(core::LogLevel::Info, format, py::make_tuple(std::forward<Args>(args)...));
}
template <typename... Args>
void log_warning(const char* format, Args&&... args) {
    log_message(core::LogLevel::Warning, format, py::make_tuple(std::forward<Args>(args)...));
}
template <typename... Args>
void log_error(const char* format, Args&&... args) {
    log_message(core::LogLevel::Error, format, py::make_tuple(std::forward<Args>(args)...));
}

// logger.error(format, *args, exc_info=error): the message followed by the error's traceback.
template <typename... Args>
void log_error_with_trace(const py::error_already_set& error, const char* format, Args&&... args) {
    python_logger().attr("error")(format, std::forward<Args>(args)..., py::arg("exc_info") = error.value());
}

// repr(value) as UTF-8.
std::string py_repr(const py::handle& value);

// A core::LogSink that forwards finished lines to a Python logger. Safe to call from
// code running without the GIL: it takes the GIL for each call.
class PythonLogSink final : public core::LogSink {
public:
    explicit PythonLogSink(std::string logger_name = kLoggerName) : logger_name_(std::move(logger_name)) {}
    [[nodiscard]] bool enabled(core::LogLevel level) const override;
    void write(core::LogLevel level, std::string_view message) override;

private:
    std::string logger_name_;
};

}  // namespace quorv::toolkit
