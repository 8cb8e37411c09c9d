#pragma once
// The two socket managers of the game server: one presence socket per signed-in user and
// one table socket per joined table. Their state lives in the instance __dict__; the
// running connection is the C++ Run in `_run`.
#include <pybind11/pybind11.h>

#include <memory>

#include "outside/sockethub/run.hpp"

namespace quorv::sockethub {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.services.sockethub";

// The server closes a presence socket with this code when the account signed in elsewhere.
inline constexpr int kKickedCloseCode = 4001;

enum class Channel { Presence, Table };

// Defines both manager classes in `m`.
void register_managers(py::module_& m);

// The delivery thread of one run: takes what the network thread queued and calls the
// manager's callbacks with the GIL, one at a time, until the run ends.
void deliver(py::object manager, Channel channel, std::shared_ptr<Run> run);

// The manager whose delivery thread calls this, so whose message or status its callbacks are
// handling now; none on any other thread.
py::object delivering_manager();

// Stops every run and joins the network and delivery threads; registered with atexit.
void close_everything_at_exit();

}  // namespace quorv::sockethub
