#include "toolkit/lone_surrogates.hpp"

#include <string>
#include <utility>
#include <vector>

namespace quorv::toolkit {

namespace {

// The position of the first surrogate in a str, or -1. One byte a character holds none.
Py_ssize_t first_surrogate(PyObject* text) {
    const int kind = PyUnicode_KIND(text);
    if (kind == PyUnicode_1BYTE_KIND) return -1;
    const void* data = PyUnicode_DATA(text);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    for (Py_ssize_t at = 0; at < length; ++at) {
        if (is_surrogate(PyUnicode_READ(kind, data, at))) return at;
    }
    return -1;
}

py::str replaced_from(PyObject* text, Py_ssize_t first) {
    const int kind = PyUnicode_KIND(text);
    const void* data = PyUnicode_DATA(text);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    std::u32string out;
    out.reserve(static_cast<std::size_t>(length));
    for (Py_ssize_t at = 0; at < length; ++at) {
        const Py_UCS4 code_point = PyUnicode_READ(kind, data, at);
        out.push_back(at >= first && is_surrogate(code_point) ? kReplacementCharacter : code_point);
    }
    PyObject* made = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, out.data(), static_cast<Py_ssize_t>(out.size()));
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(made);
}

// The text replaced, or none when it holds no surrogate.
PyObject* replaced_text(PyObject* text, py::object& keep) {
    const Py_ssize_t first = first_surrogate(text);
    if (first < 0) return nullptr;
    keep = replaced_from(text, first);
    return keep.ptr();
}

PyObject* replaced(PyObject* value, py::object& keep);

void replace_in_list(PyObject* list) {
    for (Py_ssize_t at = 0; at < PyList_GET_SIZE(list); ++at) {
        py::object made;
        if (replaced(PyList_GET_ITEM(list, at), made) == nullptr) continue;
        if (PyList_SetItem(list, at, made.release().ptr()) != 0) throw py::error_already_set();
    }
}

// Values are replaced in place; a replaced key means the record is filled again, in its order.
void replace_in_record(PyObject* record) {
    struct Entry {
        py::object key, value;
        bool value_replaced;
    };
    std::vector<Entry> entries;
    bool keys_replaced = false;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(record, &position, &key, &value)) {
        Entry entry{py::reinterpret_borrow<py::object>(key), py::reinterpret_borrow<py::object>(value), false};
        py::object made;
        if (replaced(key, made) != nullptr) {
            entry.key = std::move(made);
            keys_replaced = true;
        }
        if (replaced(value, made) != nullptr) {
            entry.value = std::move(made);
            entry.value_replaced = true;
        }
        entries.push_back(std::move(entry));
    }
    if (keys_replaced) PyDict_Clear(record);
    for (const Entry& entry : entries) {
        if (!keys_replaced && !entry.value_replaced) continue;
        if (PyDict_SetItem(record, entry.key.ptr(), entry.value.ptr()) != 0) throw py::error_already_set();
    }
}

// A replacement for `value` (held in `keep`), or none when `value` itself stays, its
// records and lists changed in place.
PyObject* replaced(PyObject* value, py::object& keep) {
    if (PyUnicode_Check(value)) return replaced_text(value, keep);
    if (PyList_Check(value)) {
        replace_in_list(value);
    } else if (PyDict_Check(value)) {
        replace_in_record(value);
    }
    return nullptr;
}

}  // namespace

bool holds_lone_surrogate(const py::handle& value) {
    return PyUnicode_Check(value.ptr()) && first_surrogate(value.ptr()) >= 0;
}

py::object with_surrogates_replaced(py::object value) {
    py::object made;
    return replaced(value.ptr(), made) != nullptr ? made : value;
}

}  // namespace quorv::toolkit
