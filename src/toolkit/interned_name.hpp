#pragma once
// Attribute names made once as interned str objects: lookups with them skip building the name
// and hit the type's attribute cache and the instances' shared keys.
#include <pybind11/gil_safe_call_once.h>
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// Declare as `PYBIND11_CONSTINIT InternedName hand_name("hand");` at namespace scope. Needs the GIL.
class InternedName {
public:
    explicit constexpr InternedName(const char* text) : text_(text) {}
    py::handle get() {
        return name_
            .call_once_and_store_result([this] {
                PyObject* name = PyUnicode_InternFromString(text_);
                if (name == nullptr) throw py::error_already_set();
                return py::reinterpret_steal<py::object>(name);
            })
            .get_stored();
    }

private:
    const char* text_;
    py::gil_safe_call_once_and_store<py::object> name_;
};

// getattr(object, name, None) without raising and clearing an AttributeError on the way.
inline py::object attribute_or_none(py::handle object, py::handle name) {
    PyObject* value = nullptr;
#if PY_VERSION_HEX >= 0x030D0000
    int found = PyObject_GetOptionalAttr(object.ptr(), name.ptr(), &value);
#else
    int found = _PyObject_LookupAttr(object.ptr(), name.ptr(), &value);
#endif
    if (found < 0) throw py::error_already_set();
    return found == 0 ? py::none() : py::reinterpret_steal<py::object>(value);
}

}  // namespace quorv::toolkit
