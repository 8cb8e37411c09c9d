#pragma once
// Claims that must be one step although two threads make them: the trump call of a deal
// (the human's press on the UI thread, a bot's call or the forced host on the game thread)
// and the human's counter-call, which the counter-calling phase closes when its turn ends.
//
// One lock guards both. Take it only with the GIL held; it is acquired with the GIL released.
// Today the GIL alone already makes each claim one step: a claim runs no Python code, so no
// other thread can run between its test and its change, and no test can tell the lock is there.
// It stays so that a claim that some day runs Python code (which may hand the GIL on) is still
// one step.
#include <pybind11/pybind11.h>

#include <functional>
#include <string>
#include <vector>

namespace quorv::quorvan::table {

namespace py = pybind11;

// Runs `claim` (which sets GameScreen.is_called, the host and the suit) only while no call
// stands, in the same step as the test. True when it ran.
bool claim_call(const std::function<void()>& claim);

// The human's counter-call turn: open for the options the buttons offer until the press is
// claimed or the phase closes it.
void open_counter_call_turn(std::vector<std::string> options);

// Closes the turn unless a press was claimed first; true when the human counter-called
// (`has_anti_called` set), so the phase runs the counter-call instead.
bool close_counter_call_turn(const py::object& human);

// The press: runs `claim` (which sets the counter-call's values, `has_anti_called` last) and
// closes the turn, only when the turn is open for `option`. True when it ran.
bool claim_counter_call(const std::string& option, const std::function<void()>& claim);

// Closes the turn whatever happened, e.g. when the round is stopped during it.
void drop_counter_call_turn();

}  // namespace quorv::quorvan::table
