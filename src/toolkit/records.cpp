/*
 * Reads loosely typed Python values, such as decoded JSON, with a substitute result for a wrong
 * kind instead of an exception.
 */
#include "toolkit/records.hpp"

#include <algorithm>
#include <cmath>

namespace quorv::toolkit {

py::dict as_record(const py::handle& value) {
    if (py::isinstance<py::dict>(value)) return py::reinterpret_borrow<py::dict>(value);
    return py::dict();
}

py::object record_field(const py::dict& record, const char* key, py::object fallback) {
    return record.contains(key) ? py::object(record[key]) : std::move(fallback);
}

long long whole_number_clamped(const py::handle& value, long long low, long long high, long long otherwise) {
    PyObject* number = value.ptr();
    // Tested first because bool is a subclass of int: True would pass PyLong_Check and count as 1.
    if (PyBool_Check(number)) return otherwise;
    if (PyLong_Check(number)) {
        int overflow = 0;
        const long long whole = PyLong_AsLongLongAndOverflow(number, &overflow);
        if (overflow != 0) return overflow > 0 ? high : low;
        return std::clamp(whole, low, high);
    }
    if (!PyFloat_Check(number)) return otherwise;
    const double real = PyFloat_AS_DOUBLE(number);
    if (std::isnan(real)) return otherwise;
    // Both bounds are tested before the cast, which is undefined for a double outside long long's
    // range; infinities end here too. Past them, -2.7 truncates to -2.
    if (real >= static_cast<double>(high)) return high;
    if (real <= static_cast<double>(low)) return low;
    return std::clamp(static_cast<long long>(std::trunc(real)), low, high);
}

std::optional<py::object> json_body(const py::object& reply) {
    try {
        return reply.attr("json")();
    } catch (py::error_already_set& error) {
        // JSON decode errors derive from ValueError; any other exception reaches the caller.
        if (!error.matches(PyExc_ValueError)) throw;
        return std::nullopt;
    }
}

}  // namespace quorv::toolkit
