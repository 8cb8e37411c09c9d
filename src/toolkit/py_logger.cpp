#include "toolkit/py_logger.hpp"

#include "toolkit/module_imports.hpp"

namespace quorv::toolkit {

namespace {

PYBIND11_CONSTINIT HeldModule logging_module("logging");

}  // namespace

py::object python_logger(const char* name) { return logging_module.get().attr("getLogger")(name); }

int python_level(core::LogLevel level) {
    switch (level) {
        case core::LogLevel::Debug: return 10;
        case core::LogLevel::Info: return 20;
        case core::LogLevel::Warning: return 30;
        case core::LogLevel::Error: return 40;
    }
    return 40;
}

bool log_enabled(core::LogLevel level, const char* logger_name) {
    return python_logger(logger_name).attr("isEnabledFor")(python_level(level)).cast<bool>();
}

void log_message(core::LogLevel level, const char* format, const py::tuple& args, const char* logger_name) {
    py::object logger = python_logger(logger_name);
    int py_level = python_level(level);
    if (!logger.attr("isEnabledFor")(py_level).cast<bool>()) return;
    logger.attr("log")(py_level, format, *args);
}

std::string py_repr(const py::handle& value) {
    return py::repr(value).cast<std::string>();
}

bool PythonLogSink::enabled(core::LogLevel level) const {
    py::gil_scoped_acquire gil;
    return log_enabled(level, logger_name_.c_str());
}

void PythonLogSink::write(core::LogLevel level, std::string_view message) {
    py::gil_scoped_acquire gil;
    log_message(level, "%s", py::make_tuple(py::str(message.data(), message.size())), logger_name_.c_str());
}

}  // namespace quorv::toolkit
