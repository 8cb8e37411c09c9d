#pragma once
// What the settings area's commands and popups share: saving the settings record, looking up
// assets the player may have lost, and binding a handler to one popup's state.
#include <pybind11/pybind11.h>

#include <optional>

#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::settings {

namespace py = pybind11;

// save_params(params); a write error is logged and false comes back.
bool store_params();

// must_find(path); when the asset is not there, the error is logged, `message` goes to the
// message line and nothing comes back.
std::optional<py::object> find_or_report(const py::object& path, const Bilingual& message);

// partial(handler, state): `handler` is a plain function whose first parameter is the state.
template <typename Handler>
py::object with_state(Handler* handler, const char* name, const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(handler, py::name(name)), state);
}

// dp(share * SPACING_SIZE * GameScreen.scale).
double spacing(double share = 1.0);

}  // namespace quorv::quorvan::settings
