#include "toolkit/py_logger.hpp"

#include <string>

#include "toolkit/lone_surrogates.hpp"
#include "toolkit/module_imports.hpp"

namespace quorv::toolkit {

namespace {

PYBIND11_CONSTINIT HeldModule logging_module("logging");

// Each extension module links its own copy of this file: the filter is known by its name, so
// that a logger gets it once.
constexpr const char* kEscapingFilter = "escape_control_characters";

bool is_escaped(Py_UCS4 c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || is_surrogate(c);
}

void append_escape(std::u32string& out, Py_UCS4 c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case U'\n': out += U"\\n"; return;
        case U'\r': out += U"\\r"; return;
        case U'\t': out += U"\\t"; return;
        default: break;
    }
    const int digits = c < 0x100 ? 2 : 4;
    out += c < 0x100 ? U"\\x" : U"\\u";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(static_cast<Py_UCS4>(kHex[(c >> shift) & 0xF]));
}

// The logger filter. A record whose message, formatted as logging formats it, holds nothing to
// escape stays as it was made (its format and arguments, for %r, %d and lazy formatting); any
// other gets the escaped message as its whole text, so every handler and formatter writes
// that (Kivy's console and file formatters rebuild records from msg and args). A record that
// cannot be formatted is left to its handler, which reports it.
bool escape_record(const py::object& record) {
    try {
        const py::str message = record.attr("getMessage")();
        const py::str escaped = escaped_for_log(message);
        if (escaped.is(message)) return true;
        record.attr("msg") = escaped;
        record.attr("args") = py::tuple();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
    }
    return true;
}

bool has_escaping_filter(const py::object& logger) {
    for (py::handle filter : logger.attr("filters")) {
        if (py::getattr(filter, "__name__", py::none()).equal(py::str(kEscapingFilter))) return true;
    }
    return false;
}

void add_escaping_filter(const py::object& logger) {
    if (has_escaping_filter(logger)) return;
    logger.attr("addFilter")(py::cpp_function(&escape_record, py::name(kEscapingFilter), py::arg("record")));
}

}  // namespace

py::object python_logger(const char* name) {
    py::object logging = py::reinterpret_borrow<py::object>(logging_module.get());
    add_escaping_filter(logging.attr("getLogger")());
    py::object logger = logging.attr("getLogger")(name);
    add_escaping_filter(logger);
    return logger;
}

py::str escaped_for_log(const py::str& text) {
    PyObject* raw = text.ptr();
    const int kind = PyUnicode_KIND(raw);
    const void* data = PyUnicode_DATA(raw);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(raw);
    Py_ssize_t first = 0;
    while (first < length && !is_escaped(PyUnicode_READ(kind, data, first))) ++first;
    if (first == length) return text;
    std::u32string out;
    out.reserve(static_cast<std::size_t>(length) + 8);
    for (Py_ssize_t at = 0; at < length; ++at) {
        const Py_UCS4 c = PyUnicode_READ(kind, data, at);
        if (is_escaped(c)) {
            append_escape(out, c);
        } else {
            out.push_back(c);
        }
    }
    PyObject* made = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, out.data(), static_cast<Py_ssize_t>(out.size()));
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(made);
}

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
