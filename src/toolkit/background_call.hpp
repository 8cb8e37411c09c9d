#pragma once
// Work that can wait on the network, run off the UI thread, with its outcome handed to the
// UI thread when it is there.
//
//     call_in_background("leaderboard", bind_partial(load, state), {bind_partial(show, state)});
//
// `call` runs on a worker with the GIL held (its network waits release it); its result goes to
// on_result(result) on the UI thread at the next frame. An ordinary exception the call raises
// is logged as "<name> failed: <error>" and goes to on_error(error) on the UI thread, when one
// is given. An error inside a delivery is logged and goes no further.
//
// Calls made on one lane (a Python object that takes attributes: the panel, popup or client
// they serve) run one after another on one worker, in the order they were made, and their
// outcomes arrive in that order; a call without a lane gets a worker of its own. A lane's
// calls can be dropped (drop_background_calls): the ones not begun never run, and the outcome
// of the one running is not delivered. A call can also belong to an owner other than its lane
// (a dialog whose call waits on the account's lane): dropping the owner's calls drops it too.
//
// Every call belongs to the session it was made in, unless it is the session's change itself
// (a sign-in, a sign-out): ending the session (end_session_calls, at a sign-out and at the
// quit) drops the session's calls made so far, on every lane, as a drop of their lane does.
// A dropped call's on_dropped, when it has one, runs on the UI thread instead of its outcome.
// The session is one for the process, shared by every module that links this toolkit.
//
// Workers are ordinary (not daemon) threads: the interpreter waits for them before it
// finalizes, so none takes the GIL back during the shutdown; each call ends within the
// deadlines of its network waits, and a quit that ends the session waits for the calls begun
// and those that change the session only. The callables are Python objects (bound methods,
// partial(function, state)), so the collector sees what they hold (see callbacks.hpp). Worker
// threads are named "background <name>".
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

struct Delivery {
    py::object on_result = py::none();  // on_result(result); None drops the result
    py::object on_error = py::none();   // on_error(error); None: the error is only logged
    py::object on_dropped = py::none(); // on_dropped() for a call dropped: never run, or its outcome not wanted
};

// What drops a call besides a drop of its lane.
struct CallScope {
    py::object owner = py::none();   // drop_background_calls(owner) drops it too
    bool ends_with_session = true;   // false for a call that signs in or out
};

void call_in_background(const char* name, const py::object& call, const Delivery& delivery = {},
                        const py::object& lane = py::none(), const CallScope& scope = {});

// The calls of `lane` (or owned by it) not begun yet never run, and no outcome of a call made
// on it so far is delivered. Calls made later run as usual.
void drop_background_calls(const py::object& lane);

// The same for every call of the session made so far, on every lane.
void end_session_calls();

// Waits, with the GIL released, until no worker of any module serves a lane or `seconds` have
// passed; true when none does.
bool wait_for_background_calls(double seconds);

}  // namespace quorv::toolkit
