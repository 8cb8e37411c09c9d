#pragma once
// Reading replies the way every endpoint method does, with Python's own semantics.
#include <pybind11/pybind11.h>

#include <exception>
#include <type_traits>

namespace quorv::netclient {

namespace py = pybind11;

// Python truth of a value.
bool truthy(const py::handle& value);

// value == True: True and 1 count.
bool equals_true(const py::handle& value);

// value is True: only the boolean itself.
bool is_true(const py::handle& value);

// reply.status_code as an integer.
long status_of(const py::handle& reply);

// json.loads(text) for a reply's body, every lone surrogate of its texts replaced by U+FFFD:
// a body nested deeper than json can read raises json.JSONDecodeError, as any other
// unreadable body does, not RecursionError.
py::object loads_reply_json(const py::handle& text);

// reply.json(); a body that is not JSON (ValueError) reads as a new empty record.
py::object json_or_empty(const py::handle& reply);

// json.loads(text); text that is not JSON reads as a new empty record.
py::object parse_json_or_empty(const py::handle& text);

// `value` when it is a record (dict), otherwise a new empty record.
py::dict as_record(const py::object& value);

// body.get(key), so a body that is not a record raises AttributeError.
py::object member(const py::handle& body, const char* key);

// body.get(key), or `fallback` when that is missing or None.
py::object member_or(const py::handle& body, const char* key, py::object fallback);

// The body's "message" and "error" members, for a log line.
py::dict body_excerpt(const py::handle& body);

// What a failure line may show of a reply: its status and the body's "message" and
// "error", never the rest (a body may carry tokens).
py::dict failure_summary(const py::handle& status, const py::handle& body);
py::dict failure_summary_of(const py::handle& reply, const py::handle& body);

// An ordinary error as a Python exception object: the Python one itself, or a
// RuntimeError holding a C++ error's text.
py::object as_python_error(const std::exception& error);

// Runs `body`; an ordinary error (a Python Exception, a C++ std::exception) is handed to
// `on_error(error_object)` instead, whose result is returned. Anything else propagates.
template <typename Body, typename OnError>
auto guarded(Body&& body, OnError&& on_error) -> std::invoke_result_t<Body> {
    try {
        return body();
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_Exception)) throw;
        return on_error(e.value());
    } catch (const std::exception& e) {
        return on_error(as_python_error(e));
    }
}

// logger.error(format, arg, exc_info=error): the line followed by the error's trace.
void log_error_with_trace(const char* format, const py::tuple& args, const py::handle& error);

}  // namespace quorv::netclient
