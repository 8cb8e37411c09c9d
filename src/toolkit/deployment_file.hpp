#pragma once
// The package's deployment settings: data/deployment.json of the asset base, one JSON object.
// Every module that needs a deployment setting reads it through here, so they all find the
// same file the same way (resfinder's must_find).
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

inline constexpr const char* kDeploymentFile = "data/deployment.json";

// The file as `must_find` locates it, parsed; ValueError when it holds no JSON object.
py::dict read_deployment_file(const py::object& must_find);

}  // namespace quorv::toolkit
