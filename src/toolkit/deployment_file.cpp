/*
 * Finds, opens and parses one JSON settings file through Python's own open and json.
 */
#include "toolkit/deployment_file.hpp"

#include <string>

namespace quorv::toolkit {

py::dict read_deployment_file(const py::object& must_find) {
    py::object path = must_find(kDeploymentFile);
    py::object file = py::module_::import("builtins").attr("open")(path, py::arg("encoding") = "utf-8");
    py::object settings;
    try {
        settings = py::module_::import("json").attr("load")(file);
    } catch (...) {
        // The file is closed on both paths by hand; the parse error then goes on to the caller.
        file.attr("close")();
        throw;
    }
    file.attr("close")();
    if (!py::isinstance<py::dict>(settings)) {
        throw py::value_error(std::string(kDeploymentFile) + " must hold a JSON object");
    }
    return settings;
}

}  // namespace quorv::toolkit
