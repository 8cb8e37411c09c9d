/*
 * Offers the debounced binding to Python, together with the replaceable clock it reads.
 */
#include <pybind11/pybind11.h>

#include "outside/quietbind/debounce.hpp"

namespace py = pybind11;

PYBIND11_MODULE(quietbind, m) {
    m.doc() = "Binding handlers so that a burst of triggers runs them once.";
    // None: intervals are measured on the steady clock.
    m.attr("_clock") = py::none();
    // Arguments after `min_interval`, positional or keyword, are collected and passed to the
    // callback at each run.
    m.def("bind_debounced_once", &quorv::quietbind::bind_debounced_once, py::arg("widget"),
          py::arg("event_or_property"), py::arg("callback"), py::arg("min_interval"),
          "Bind callback to widget's event or property, running it at most once per min_interval.");
}
