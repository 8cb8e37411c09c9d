#pragma once
// The one claim of the trump call during the deal. The deal's bot calls, its forced host and
// the calling buttons' handler all claim through this, so only one call can succeed.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::round {

namespace py = pybind11;

// When no call stands (GameScreen.is_called false): sets GameScreen.is_called true,
// GameScreen.host_player = `seat`, the module's called_suit and GameScreen.trump_suit =
// `suit`, and returns true. Returns false, changing nothing, when a call already stands.
// Needs the GIL; runs no Python code between the test and the claim.
bool claim_trump_call(const py::object& seat, const py::object& suit);

}  // namespace quorv::quorvan::round
