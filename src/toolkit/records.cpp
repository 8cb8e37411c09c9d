#include "toolkit/records.hpp"

namespace quorv::toolkit {

py::dict as_record(const py::handle& value) {
    if (py::isinstance<py::dict>(value)) return py::reinterpret_borrow<py::dict>(value);
    return py::dict();
}

py::object record_field(const py::dict& record, const char* key, py::object fallback) {
    return record.contains(key) ? py::object(record[key]) : std::move(fallback);
}

std::optional<py::object> json_body(const py::object& reply) {
    try {
        return reply.attr("json")();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_ValueError)) throw;
        return std::nullopt;
    }
}

}  // namespace quorv::toolkit
