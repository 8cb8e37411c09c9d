#include "toolkit/py_logger.hpp"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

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

bool is_plain_number(const py::handle& value) {
    return value.is_none() || PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr());
}

// An argument a %s writes as its text, as the line may hold it: a text escaped; another value
// whose text would need escaping, that escaped text; any other value as it is.
py::object safe_argument(const py::handle& value) {
    if (PyUnicode_Check(value.ptr())) return escaped_for_log(py::reinterpret_borrow<py::str>(value));
    if (is_plain_number(value)) return py::reinterpret_borrow<py::object>(value);
    PyObject* text = PyObject_Str(value.ptr());
    if (text == nullptr) {
        PyErr_Clear();  // the handler reports what cannot be formatted
        return py::reinterpret_borrow<py::object>(value);
    }
    py::str as_text = py::reinterpret_steal<py::str>(text);
    py::str escaped = escaped_for_log(as_text);
    return escaped.is(as_text) ? py::reinterpret_borrow<py::object>(value) : py::object(escaped);
}

// One conversion of a %-format: the argument it takes (by position, or by name) and its type.
struct Conversion {
    std::size_t position;
    std::string name;
    char type;
};

// The conversions of a %-format in order; a "*" width or precision takes a position too.
std::vector<Conversion> conversions_of(const std::string& format) {
    std::vector<Conversion> found;
    std::size_t position = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') continue;
        if (++at >= format.size()) break;
        if (format[at] == '%') continue;
        std::string name;
        if (format[at] == '(') {
            int depth = 1;
            const std::size_t begin = ++at;
            while (at < format.size() && depth > 0) {
                if (format[at] == '(') ++depth;
                if (format[at] == ')') --depth;
                ++at;
            }
            name = format.substr(begin, at - begin - 1);
        }
        while (at < format.size() && std::string_view("#0- +").find(format[at]) != std::string_view::npos) ++at;
        for (const bool precision : {false, true}) {
            if (precision) {
                if (at >= format.size() || format[at] != '.') break;
                ++at;
            }
            if (at < format.size() && format[at] == '*') {
                found.push_back({position++, "", '*'});
                ++at;
            }
            while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at]))) ++at;
        }
        while (at < format.size() && std::string_view("hlL").find(format[at]) != std::string_view::npos) ++at;
        if (at >= format.size()) break;
        found.push_back({name.empty() ? position++ : 0, name, format[at]});
    }
    return found;
}

// Records whose format is the caller's own text: the game's logger and its children, and the
// root logger, which takes the start's first lines. Other loggers (the toolkit's) write outside
// text into the format itself.
bool has_own_format(const py::object& record) {
    const py::object name = record.attr("name");
    if (!PyUnicode_Check(name.ptr())) return false;
    const std::string text = name.cast<std::string>();
    return text == "root" || text == kLoggerName || text.rfind(std::string(kLoggerName) + ".", 0) == 0;
}

// The whole message escaped, with no argument left to format it again.
void escape_message(const py::object& record) {
    PyObject* message = PyObject_CallMethod(record.ptr(), "getMessage", nullptr);
    if (message == nullptr) {
        PyErr_Clear();  // the handler reports what cannot be formatted
        return;
    }
    record.attr("msg") = safe_argument(py::reinterpret_steal<py::object>(message));
    record.attr("args") = py::tuple();
}

// The traceback as the standard formatter writes it, with the exception's own texts (its
// message, its notes) escaped; the frames and the lines that join chained exceptions, the
// traceback's own text, keep their line breaks.
void escape_traceback(const py::object& record) {
    const py::object error = record.attr("exc_info");
    if (!PyTuple_Check(error.ptr()) || py::len(error) != 3 || error[py::int_(1)].is_none()) return;
    const py::list chunks = py::module_::import("traceback").attr("format_exception")(*error);
    py::list written;
    for (py::handle chunk : chunks) {
        const py::str text = py::reinterpret_borrow<py::str>(chunk);
        if (text.attr("startswith")(py::make_tuple("  File \"", "\n")).cast<bool>()) {
            written.append(text);
        } else {
            written.append(py::str(safe_argument(text.attr("removesuffix")("\n"))) + py::str("\n"));
        }
    }
    record.attr("exc_text") = py::str("").attr("join")(written).attr("removesuffix")("\n");
}

// The filter of loggers and handlers: each argument that a %s writes as text is escaped, so
// whatever formats the record (the log file's formatter, Kivy's console and file formatters,
// which build records anew from msg and args) writes it escaped. An own format stays as it
// is, as do the arguments of %r (a repr escapes a text already) and of the number formats;
// the message of another logger is escaped whole. A traceback is escaped too. Escaping twice
// changes nothing, so a record may pass a logger's filter and a handler's.
bool escape_record(const py::object& record) {
    if (py::bool_(record.attr("exc_info"))) escape_traceback(record);
    if (!has_own_format(record)) {
        escape_message(record);
        return true;
    }
    const py::object format = record.attr("msg");
    const py::object args = record.attr("args");
    if (!PyUnicode_Check(format.ptr()) || !py::bool_(args)) return true;
    const bool by_name = PyDict_Check(args.ptr());
    if (!by_name && !PyTuple_Check(args.ptr())) return true;
    py::list positional = by_name ? py::list() : py::list(args);
    py::dict named = by_name ? py::dict(py::reinterpret_borrow<py::dict>(args)) : py::dict();
    for (const Conversion& conversion : conversions_of(format.cast<std::string>())) {
        if (conversion.type != 's') continue;
        if (by_name && !conversion.name.empty() && named.contains(conversion.name.c_str())) {
            named[conversion.name.c_str()] = safe_argument(named[conversion.name.c_str()]);
        } else if (!by_name && conversion.name.empty() && conversion.position < positional.size()) {
            positional[conversion.position] = safe_argument(positional[conversion.position]);
        }
    }
    record.attr("args") = by_name ? py::object(named) : py::object(py::tuple(positional));
    return true;
}

bool has_escaping_filter(const py::object& filterer) {
    for (py::handle filter : filterer.attr("filters")) {
        if (py::getattr(filter, "__name__", py::none()).equal(py::str(kEscapingFilter))) return true;
    }
    return false;
}

}  // namespace

void add_escaping_filter(const py::object& filterer) {
    if (has_escaping_filter(filterer)) return;
    filterer.attr("addFilter")(py::cpp_function(&escape_record, py::name(kEscapingFilter), py::arg("record")));
}

py::object python_logger(const char* name) {
    py::object logging = py::reinterpret_borrow<py::object>(logging_module.get());
    add_escaping_filter(logging.attr("getLogger")());
    add_escaping_filter(logging.attr("getLogger")(kToolkitLoggerName));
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
