/*
 * Turns a Python value into cleaned text. typed() hands its code points one by one to a rule,
 * in_a_line or in_lines, which replaces, drops or keeps them, and as_str() builds the Python
 * string from what is left. Names take a second pass, since whether a character stays there is
 * judged with the line around it.
 */
#include "toolkit/typed_text.hpp"

#include <optional>
#include <string>

#include "core/text/unsafe_characters.hpp"
#include "toolkit/lone_surrogates.hpp"

namespace quorv::toolkit {

namespace {

constexpr char32_t kCarriageReturn = 0x0D;
constexpr char32_t kLineFeed = 0x0A;

// The line boundaries of Python's str.splitlines.
bool is_line_break(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What a typed code point becomes, nothing when it is left out.
using Rule = std::optional<char32_t> (*)(char32_t);

std::optional<char32_t> in_a_line(char32_t c) {
    // Tested before is_control, which would drop a line feed or tab instead of leaving a space.
    if (is_line_break(c) || c == U'\t') return U' ';
    if (is_control(c)) return std::nullopt;
    return c;
}

std::optional<char32_t> in_lines(char32_t c) {
    if (is_line_break(c)) return kLineFeed;
    if (c == U'\t') return c;
    if (is_control(c)) return std::nullopt;
    return c;
}

std::u32string typed(const py::handle& value, Rule rule) {
    // A value that is not a str is converted as str() does; `text` owns the buffer read below.
    py::str text(py::reinterpret_borrow<py::object>(value));
    PyObject* raw = text.ptr();
    const int kind = PyUnicode_KIND(raw);
    const void* data = PyUnicode_DATA(raw);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(raw);
    std::u32string kept;
    kept.reserve(static_cast<std::size_t>(length));
    for (Py_ssize_t at = 0; at < length; ++at) {
        char32_t c = PyUnicode_READ(kind, data, at);
        // Of "a\r\nb" only the line feed reaches the rule, giving one break; a lone carriage
        // return goes to the rule itself.
        if (c == kCarriageReturn && at + 1 < length && PyUnicode_READ(kind, data, at + 1) == kLineFeed) continue;
        if (is_surrogate(c)) c = kReplacementCharacter;
        if (const std::optional<char32_t> shown = rule(c)) kept.push_back(*shown);
    }
    return kept;
}

// The characters of a line that a name keeps where they stand.
std::u32string name_of(const std::u32string& line) {
    std::u32string kept;
    kept.reserve(line.size());
    for (std::size_t at = 0; at < line.size(); ++at) {
        // Judged on the whole line, not on `kept`, so dropped neighbours still count.
        if (core::text::name_keeps(line, at)) kept.push_back(line[at]);
    }
    return kept;
}

py::str as_str(const std::u32string& text) {
    // Copies the code points; null means a Python error is set, which is passed on.
    PyObject* made = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(), static_cast<Py_ssize_t>(text.size()));
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(made);
}

}  // namespace

py::str typed_line(const py::handle& value) { return as_str(typed(value, &in_a_line)); }

py::str typed_lines(const py::handle& value) { return as_str(typed(value, &in_lines)); }

py::str typed_name(const py::handle& value) { return as_str(name_of(typed(value, &in_a_line))); }

}  // namespace quorv::toolkit
