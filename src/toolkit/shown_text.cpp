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
    if (static_cast<Py_ssize_t>(py::len(text)) <= length) return text;
    const py::object head = text[py::slice(0, length - 1, 1)];
    return py::str(head + py::str(kEllipsis));
}

}  // namespace quorv::toolkit
