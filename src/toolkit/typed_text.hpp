#pragma once
// Text the player typed or pasted into a field, as the game keeps or sends it: no control
// character (a NUL or an escape sequence breaks what stores or shows it) and no lone surrogate
// (which no UTF-8 text holds), while the letters, right-to-left ones too, stay as typed.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// One line, such as a subject: each line break (CR LF counts as one) or tab a space; the other
// control characters left out; a lone surrogate U+FFFD.
py::str typed_line(const py::handle& value);

// Several lines, such as a message: each line break (CR LF, CR, U+2028, U+2029 and the others
// Python's str.splitlines knows) one "\n" and tabs kept; the other control characters left
// out; a lone surrogate U+FFFD.
py::str typed_lines(const py::handle& value);

// A name, as typed_line makes it, and without format characters (direction marks,
// zero-width characters): unseen where they are typed, they turn or hide the name where it is
// shown. The joiners of emoji and scripts between two shown characters, and the tags of a
// flag's emoji, stay.
py::str typed_name(const py::handle& value);

}  // namespace quorv::toolkit
