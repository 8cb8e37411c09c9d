#pragma once
// The deployment settings: data/deployment.json of the asset base.
//
// QUORVAN_WEB_BASE, when set and not empty, replaces the site's base address (a local
// server), and the socket base follows it. The file ships a base address under .invalid,
// so a plain start takes the offline paths at once.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::startup {

namespace py = pybind11;

// The settings record, read on first use; callers get a fresh copy each time.
py::dict deployment_settings();

}  // namespace quorv::quorvan::startup
