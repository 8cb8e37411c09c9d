#pragma once
// One handler run per burst of presses, without losing the last value of a property.
//
// Events (on_press, on_release, on_dismiss, on_submit, ...) run on the leading edge:
// the first trigger runs the handler, triggers within `min_interval` of that run are
// dropped. Properties (a spinner's "text") also run on the leading edge, but a change
// that arrives inside the interval is kept and delivered once the interval has passed,
// so the handler always ends up with the value shown.
//
// The handler receives the trigger's own arguments, then the extra positional arguments
// and the extra keywords given at binding.
//
// Intervals are measured on the steady clock, or on the module's `_clock` (a callable
// returning seconds) when it is set.
#include <pybind11/pybind11.h>

namespace quorv::quietbind {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.quietbind";

void bind_debounced_once(const py::object& widget, const std::string& event_or_property,
                         const py::object& callback, double min_interval, const py::args& extra,
                         const py::kwargs& keywords);

}  // namespace quorv::quietbind
