/*
 * Reads loosely typed Python values as whole numbers, levels, ids and flags, giving nothing or
 * False for kinds that do not fit. whole_number is the strict reading; positive_id narrows its
 * result, and level_number falls back to cutting off a fraction when it finds nothing.
 */
#include "outside/friendlink/values.hpp"

#include <cctype>
#include <cmath>
#include <string>

namespace quorv::friendlink {

namespace {

bool is_bool(const py::handle& value) { return PyBool_Check(value.ptr()); }

// With `truncate`, 3.7 gives 3 and -3.7 gives -3; without it both give nothing, while 3.0 gives 3
// either way.
std::optional<py::int_> from_finite(double number, bool truncate) {
    if (!std::isfinite(number)) return std::nullopt;
    if (!truncate && number != std::trunc(number)) return std::nullopt;
    // Python makes the int from the float, so a value such as 1e20 does not overflow a C++
    // integer.
    return py::int_(py::float_(std::trunc(number)));
}

// Text of an optional sign and digits, with blanks around it.
bool is_integer_text(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    std::size_t i = first;
    if (text[i] == '+' || text[i] == '-') ++i;
    // A lone sign ends here: for "+", `last` is 0 and `i` is already 1.
    if (i > last) return false;
    for (; i <= last; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::optional<double> float_of_text(const py::handle& text) {
    try {
        return py::float_(py::reinterpret_borrow<py::object>(text)).cast<double>();
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ValueError)) throw;
        return std::nullopt;
    }
}

}  // namespace

std::optional<py::int_> whole_number(const py::handle& value) {
    // Python's bool is a subclass of int, so True would pass the next check as 1.
    if (is_bool(value)) return std::nullopt;
    if (PyLong_Check(value.ptr())) return py::reinterpret_borrow<py::int_>(value);
    if (PyFloat_Check(value.ptr())) return from_finite(value.cast<double>(), false);
    if (PyUnicode_Check(value.ptr()) && is_integer_text(value.cast<std::string>())) {
        return py::int_(py::reinterpret_borrow<py::object>(value));
    }
    return std::nullopt;
}

std::optional<py::int_> level_number(const py::handle& value) {
    // The exact reading goes first, so long integers keep digits that a double would round away.
    if (auto whole = whole_number(value)) return whole;
    if (is_bool(value)) return std::nullopt;
    if (PyFloat_Check(value.ptr())) return from_finite(value.cast<double>(), true);
    if (PyUnicode_Check(value.ptr())) {
        if (auto number = float_of_text(value)) return from_finite(*number, true);
    }
    return std::nullopt;
}

std::optional<py::int_> positive_id(const py::handle& value) {
    auto number = whole_number(value);
    if (!number) return std::nullopt;
    // Python compares, so an id of any size works; -1 means the comparison itself raised.
    const int positive = PyObject_RichCompareBool(number->ptr(), py::int_(0).ptr(), Py_GT);
    if (positive < 0) throw py::error_already_set();
    if (positive == 0) return std::nullopt;
    return number;
}

bool flag_of(const py::handle& value) {
    if (value.ptr() == Py_True) return true;
    if (is_bool(value) || value.is_none()) return false;
    if (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) return value.cast<double>() != 0.0;
    if (PyUnicode_Check(value.ptr())) {
        std::string text = value.cast<std::string>();
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text == "true";
    }
    return false;
}

}  // namespace quorv::friendlink
