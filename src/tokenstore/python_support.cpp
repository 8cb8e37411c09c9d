/*
 * Carries values and errors between C++ and Python. JSON goes through Python's own json module,
 * and a caught exception becomes a Python object that guarded hands to its error handler and
 * log_error_with_trace passes on as exc_info.
 */
#include "tokenstore/python_support.hpp"

#include <stdexcept>
#include <system_error>

#include "toolkit/py_logger.hpp"

namespace quorv::tokenstore {

using namespace pybind11::literals;

namespace {
py::object json_module() { return py::module_::import("json"); }
}  // namespace

py::str json_text(const py::handle& value) { return json_module().attr("dumps")(value); }

py::str compact_json_text(const py::handle& value, bool values_as_text) {
    const py::object as_text = values_as_text ? py::object(py::module_::import("builtins").attr("str")) : py::object(py::none());
    return json_module().attr("dumps")(value, "separators"_a = py::make_tuple(",", ":"), "default"_a = as_text);
}

py::object json_loads(const py::handle& text) { return json_module().attr("loads")(text); }

bool path_exists(const std::filesystem::path& path) {
    std::error_code ignored;
    // A failed look, such as one into a folder that may not be searched, gives false instead of
    // throwing.
    return std::filesystem::exists(path, ignored);
}

py::object current_error_as_python() {
    const py::module_ builtins = py::module_::import("builtins");
    try {
        // Raises the exception being handled again so that its type picks a branch; with none
        // being handled this would end the program.
        throw;
    } catch (py::error_already_set& error) {
        // KeyboardInterrupt and SystemExit do not derive from Exception and leave here, so guarded
        // does not swallow them.
        if (!error.matches(PyExc_Exception)) throw;
        return error.value();
    } catch (py::builtin_exception& error) {
        // pybind11's own errors, such as py::type_error, get their Python type by being set as the
        // Python error and fetched back. They are std::exceptions too, so this branch must stay
        // above that one.
        error.set_error();
        return py::error_already_set().value();
    } catch (const std::invalid_argument& error) {
        return builtins.attr("ValueError")(error.what());
    } catch (const std::exception& error) {
        return builtins.attr("RuntimeError")(error.what());
    }
}

void log_error_with_trace(const char* format, const py::tuple& args, const py::object& error) {
    toolkit::python_logger().attr("error")(format, *args, "exc_info"_a = error);
}

void require_record(const py::handle& value, const char* what) {
    if (!PyDict_Check(value.ptr())) {
        throw py::type_error(std::string(what) + " must be a dict, not " +
                             py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
    }
}

}  // namespace quorv::tokenstore
