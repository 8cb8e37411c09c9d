/*
 * Walks a parsed JSON value recursively and swaps each surrogate for the replacement character.
 * The walk turns on replacement(): for a str it may return a new object, which the caller has to
 * store, while lists and dicts are edited in place and return nothing. The list and dict helpers
 * call it for their items, so nesting is followed down to the last text.
 */
#include "toolkit/lone_surrogates.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorv::toolkit {

namespace {

// Whether a str holds a surrogate; a str of one byte a character holds none.
bool holds_surrogate(PyObject* text) {
    const int kind = PyUnicode_KIND(text);
    if (kind == PyUnicode_1BYTE_KIND) return false;
    const void* data = PyUnicode_DATA(text);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    for (Py_ssize_t at = 0; at < length; ++at) {
        if (is_surrogate(PyUnicode_READ(kind, data, at))) return true;
    }
    return false;
}

// One code point in gives one out, so the length is kept. The buffer is four bytes a character,
// but Python stores the result in the narrowest form that fits.
py::str text_replaced(PyObject* text) {
    const int kind = PyUnicode_KIND(text);
    const void* data = PyUnicode_DATA(text);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    std::u32string out;
    out.reserve(static_cast<std::size_t>(length));
    for (Py_ssize_t at = 0; at < length; ++at) {
        const Py_UCS4 code_point = PyUnicode_READ(kind, data, at);
        out.push_back(is_surrogate(code_point) ? kReplacementCharacter : code_point);
    }
    PyObject* made = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, out.data(), static_cast<Py_ssize_t>(out.size()));
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(made);
}

std::optional<py::object> replacement(PyObject* value);

void replace_in_list(PyObject* list) {
    for (Py_ssize_t at = 0; at < PyList_GET_SIZE(list); ++at) {
        std::optional<py::object> made = replacement(PyList_GET_ITEM(list, at));
        // PyList_SetItem takes over the reference, hence release(), and drops the old item.
        if (made && PyList_SetItem(list, at, made->release().ptr()) != 0) throw py::error_already_set();
    }
}

// Values are replaced in place; a replaced key means the record is filled again, in its order.
void replace_in_record(PyObject* record) {
    struct Entry {
        py::object key, value;
        bool value_replaced;
    };
    // Changes are gathered first, because a dict must not gain or lose keys while PyDict_Next
    // walks it. The entries own references, which keep keys and values alive through PyDict_Clear.
    std::vector<Entry> entries;
    bool keys_replaced = false;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(record, &position, &key, &value)) {
        Entry entry{py::reinterpret_borrow<py::object>(key), py::reinterpret_borrow<py::object>(value), false};
        if (std::optional<py::object> made = replacement(key)) {
            entry.key = std::move(*made);
            keys_replaced = true;
        }
        if (std::optional<py::object> made = replacement(value)) {
            entry.value = std::move(*made);
            entry.value_replaced = true;
        }
        entries.push_back(std::move(entry));
    }
    if (keys_replaced) PyDict_Clear(record);
    for (const Entry& entry : entries) {
        // With the keys unchanged, only new texts need storing; nested lists and dicts were
        // already edited in place.
        if (!keys_replaced && !entry.value_replaced) continue;
        if (PyDict_SetItem(record, entry.key.ptr(), entry.value.ptr()) != 0) throw py::error_already_set();
    }
}

// A new text for a text holding a surrogate; none for anything else, its records and lists
// changed in place.
std::optional<py::object> replacement(PyObject* value) {
    if (PyUnicode_Check(value)) {
        if (holds_surrogate(value)) return text_replaced(value);
    } else if (PyList_Check(value)) {
        replace_in_list(value);
    } else if (PyDict_Check(value)) {
        replace_in_record(value);
    }
    return std::nullopt;
}

}  // namespace

bool holds_lone_surrogate(const py::handle& value) {
    return PyUnicode_Check(value.ptr()) && holds_surrogate(value.ptr());
}

py::object with_surrogates_replaced(py::object value) {
    std::optional<py::object> made = replacement(value.ptr());
    // No replacement means the object passed in is still the result, its contents edited where
    // needed.
    return made ? std::move(*made) : value;
}

}  // namespace quorv::toolkit
