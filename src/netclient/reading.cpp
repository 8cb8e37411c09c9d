/*
 * Turns what a reply holds into values the endpoint methods can test and log, with Python's own
 * operators and exceptions. JSON is read in two ways: loads_reply_json lets a decode error out,
 * while decoded_or_empty turns any ValueError into an empty record. as_record then makes lookups
 * by key possible when the body is a list, a string or a number. The summaries copy only chosen
 * members, so log lines leave out the rest of a body.
 */
#include "netclient/reading.hpp"

#include "toolkit/lone_surrogates.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

bool truthy(const py::handle& value) {
    const int result = PyObject_IsTrue(value.ptr());
    // PyObject_IsTrue gives -1 when the value's own __bool__ or __len__ raises; that Python error
    // is passed on.
    if (result < 0) throw py::error_already_set();
    return result == 1;
}

bool equals_true(const py::handle& value) {
    return value.equal(py::bool_(true));
}

bool is_true(const py::handle& value) { return value.ptr() == Py_True; }

long status_of(const py::handle& reply) {
    return py::int_(reply.attr("status_code")).cast<long>();
}

py::object loads_reply_json(const py::handle& text) {
    py::object json = py::module_::import("json");
    try {
        return toolkit::with_surrogates_replaced(json.attr("loads")(text));
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_RecursionError)) throw;
        // JSONDecodeError is a ValueError, so a body nested too deeply also reads as an empty
        // record in json_or_empty and parse_json_or_empty.
        py::object decode_error = json.attr("JSONDecodeError");
        py::set_error(decode_error, decode_error("Nested too deeply", text, 0));
        throw py::error_already_set();
    }
}

namespace {

template <typename Decode>
py::object decoded_or_empty(Decode&& decode) {
    try {
        return decode();
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ValueError)) throw;
        return py::dict();
    }
}

}  // namespace

py::object json_or_empty(const py::handle& reply) {
    return decoded_or_empty([&] { return reply.attr("json")(); });
}

py::object parse_json_or_empty(const py::handle& text) {
    return decoded_or_empty([&] { return loads_reply_json(text); });
}

py::dict as_record(const py::object& value) {
    if (py::isinstance<py::dict>(value)) return py::reinterpret_borrow<py::dict>(value);
    return {};
}

py::object member(const py::handle& body, const char* key) { return body.attr("get")(key); }

py::object member_or(const py::handle& body, const char* key, py::object fallback) {
    py::object value = member(body, key);
    // Only None gives way to the fallback; 0, false and "" are kept as the server sent them.
    return value.is_none() ? std::move(fallback) : value;
}

py::dict body_excerpt(const py::handle& body) {
    py::dict excerpt;
    if (py::isinstance<py::dict>(body)) {
        py::dict record = py::reinterpret_borrow<py::dict>(body);
        for (const char* key : {"message", "error"}) {
            if (record.contains(key)) excerpt[key] = record[key];
        }
    }
    return excerpt;
}

py::dict failure_summary(const py::handle& status, const py::handle& body) {
    py::dict summary;
    summary["status"] = status;
    // Cannot overwrite "status", since the excerpt holds no keys but "message" and "error".
    summary.attr("update")(body_excerpt(body));
    return summary;
}

py::dict failure_summary_of(const py::handle& reply, const py::handle& body) {
    return failure_summary(reply.attr("status_code"), body);
}

py::object as_python_error(const std::exception& error) {
    return py::module_::import("builtins").attr("RuntimeError")(error.what());
}

void log_error_with_trace(const char* format, const py::tuple& args, const py::handle& error) {
    py::object logger = toolkit::python_logger();
    logger.attr("error")(format, *args, py::arg("exc_info") = error);
}

}  // namespace quorv::netclient
