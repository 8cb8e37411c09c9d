#include "toolkit/shown_text.hpp"

namespace quorv::toolkit {

namespace {

constexpr const char* kEllipsis = "…";

Py_ssize_t length_of(OutsideText kind) {
    switch (kind) {
        case OutsideText::Name:
            return 20;
        case OutsideText::ChatLine:
            return 100;
        case OutsideText::Notice:
            return 80;
        case OutsideText::Figure:
            return 8;
        case OutsideText::Address:
            return 64;
    }
    return 0;
}

}  // namespace

py::str shown_text(const py::handle& value, OutsideText kind) {
    py::str text(py::reinterpret_borrow<py::object>(value));
    const Py_ssize_t length = length_of(kind);
    if (PyUnicode_GetLength(text.ptr()) <= length) return text;
    auto head = py::reinterpret_steal<py::object>(PyUnicode_Substring(text.ptr(), 0, length - 1));
    if (!head) throw py::error_already_set();
    auto cut = py::reinterpret_steal<py::object>(PyUnicode_Concat(head.ptr(), py::str(kEllipsis).ptr()));
    if (!cut) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(cut.release());
}

}  // namespace quorv::toolkit
