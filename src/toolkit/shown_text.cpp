#include "toolkit/shown_text.hpp"

#include <limits>
#include <string>

#include "toolkit/lone_surrogates.hpp"

namespace quorv::toolkit {

namespace {

constexpr Py_UCS4 kEllipsis = 0x2026;  // …

std::size_t length_of(OutsideText kind) {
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

enum class Shown { As, Space, Not };

// Tabs and line or paragraph breaks part words, so they stay as a space; the other control
// characters are drawn as empty boxes, or (NUL) end the line, and are left out.
Shown how_shown(Py_UCS4 c) {
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85 || c == 0x2028 || c == 0x2029) {
        return Shown::Space;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return Shown::Not;
    return Shown::As;
}

// The text drawable and, when longer than `limit` code points, cut to its first limit - 1 and "…".
py::str made_drawable(const py::handle& value, std::size_t limit) {
    py::str text(py::reinterpret_borrow<py::object>(value));
    PyObject* raw = text.ptr();
    const int text_kind = PyUnicode_KIND(raw);
    const void* data = PyUnicode_DATA(raw);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(raw);

    // One code point past the limit is enough to know the text is cut.
    std::u32string shown;
    bool changed = false;
    for (Py_ssize_t at = 0; at < length && shown.size() <= limit; ++at) {
        Py_UCS4 c = PyUnicode_READ(text_kind, data, at);
        if (is_surrogate(c)) {
            c = kReplacementCharacter;
            changed = true;
        }
        switch (how_shown(c)) {
            case Shown::Not:
                changed = true;
                continue;
            case Shown::Space:
                c = U' ';
                changed = true;
                break;
            case Shown::As:
                break;
        }
        shown.push_back(c);
    }
    if (shown.size() > limit) {
        shown.resize(limit - 1);
        shown.push_back(kEllipsis);
    } else if (!changed) {
        return text;
    }
    PyObject* made = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, shown.data(), static_cast<Py_ssize_t>(shown.size()));
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(made);
}

}  // namespace

py::str shown_text(const py::handle& value, OutsideText kind) { return made_drawable(value, length_of(kind)); }

py::str drawable_text(const py::handle& value) {
    return made_drawable(value, std::numeric_limits<std::size_t>::max() - 1);
}

py::str text_within(const py::handle& value, std::size_t limit) { return made_drawable(value, limit); }

}  // namespace quorv::toolkit
