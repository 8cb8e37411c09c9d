#include "toolkit/records.hpp"

namespace quorv::toolkit {

py::dict as_record(const py::handle& value) {
    if (py::isinstance<py::dict>(value)) return py::reinterpret_borrow<py::dict>(value);
    return py::dict();
}

py::object record_field(const py::dict& record, const char* key, py::object fallback) {
    return record.contains(key) ? py::object(record[key]) : std::move(fallback);
}

}  // namespace quorv::toolkit
