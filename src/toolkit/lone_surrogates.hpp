#pragma once
// JSON may carry a lone UTF-16 surrogate ("\ud800"), which Python reads into a str that no
// UTF-8 text can hold: a label given it fails while it is drawn, and so does a file or log
// line that encodes it. Text from outside has them replaced by U+FFFD where it comes in.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

inline constexpr Py_UCS4 kReplacementCharacter = 0xFFFD;

// A code point of the surrogate range. A str holds one only alone: JSON's escaped pairs
// are read as the one code point they stand for.
constexpr bool is_surrogate(Py_UCS4 code_point) { return code_point >= 0xD800 && code_point <= 0xDFFF; }

// True when `value` is a str holding a surrogate.
bool holds_lone_surrogate(const py::handle& value);

// A JSON value as json.loads made it, with every surrogate of its texts and keys replaced by
// U+FFFD. Its records and lists are changed in place (json.loads made them for the caller
// alone); a text is replaced by a new one, so the result is what to go on with.
py::object with_surrogates_replaced(py::object value);

}  // namespace quorv::toolkit
