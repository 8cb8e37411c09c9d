#pragma once
// The lifetime of a single-player round: its generation, its waits and its posted updates.
//
// Every round thread carries the generation that was current when it started. Stopping the
// round (stop_rounds) makes a new generation current: from then on every wait of the old
// thread raises RoundStopped within a frame, and every callback that it posted is dropped
// when it comes due. shutdown_flag keeps its meaning: it ends a wait early (the wait returns
// false) so that the round's own checks of the flag can act on it.
//
// At exit, before the interpreter finalizes, every round is stopped and waited for: no round
// thread is left to take the GIL back while the interpreter shuts down.
//
// Use these waits for every pause of a round (sleep, event waits, countdowns) and `post` for
// every widget change made off the UI thread. They need the GIL and release it while waiting.
#include <pybind11/pybind11.h>

#include <cstdint>

namespace quorv::quorvan::round {

namespace py = pybind11;

using Generation = std::uint64_t;

// Raised by the waits of a stopped round. It is not a std::exception: let it pass every
// handler up to the round thread's own, which ends the thread quietly. Crossing Python it
// is QuorvCode.quorvan._round_control.RoundStopped, a BaseException; back in C++ it arrives
// as py::error_already_set, which is_round_stopped recognises (rethrow it).
struct RoundStopped {};
bool is_round_stopped(const py::error_already_set& error);

Generation current_generation();
// The generation of this thread's round; 0 on a thread that runs no round.
Generation carried_generation();
// False once this thread's round has been stopped; always true off a round thread.
bool round_is_current();
// Raises RoundStopped when this thread's round has been stopped. Call it after a blocking
// call that does not go through the waits below (a server request).
void check_round();

// Makes every running round stale and wakes its waits. Returns the new generation.
Generation stop_rounds();
// Waits (GIL released) up to `timeout` seconds for the threads of stopped rounds to end;
// true when none is left.
bool wait_for_stopped_rounds(double timeout);
// Round threads alive now, stopped ones included.
int live_round_threads();
// True while a thread of the current round is alive (not one of a stopped round).
bool current_round_alive();

// Starts a daemon threading.Thread running target(*args) that carries the current
// generation. It first waits for the threads of stopped rounds to end. RoundStopped ends it
// quietly; any other error is logged and ends it.
py::object start_round_thread(const py::object& target, const py::tuple& args = py::tuple());

// Sleeps `seconds`. True when the time has passed, false when shutdown_flag ended it early.
bool sleep(double seconds);
// threading.Event.wait(timeout): true as soon as `event` is set, false when the time-out
// passes or shutdown_flag is set first.
bool wait_event(const py::handle& event, double timeout);

// Runs callback() on the UI thread `delay` seconds from now (Clock.schedule_once, the
// clock's dt dropped), unless the poster's round has been stopped by then. Posts from a
// thread without a round belong to the round current when they are made. Errors of the
// callback are logged and go no further.
void post(const py::object& callback, double delay = 0.0);
// A posted callback may belong to more than its round: to a visit of an online table, which can
// end before the callback comes due. While a PostsBelongTo lives on a thread, every post of that
// thread also carries its `holds`, a callable asked (with no arguments) when the callback comes
// due: a callback it answers false for is dropped, and what a callback posts while it runs
// belongs where the callback did. None belongs to the round alone.
class PostsBelongTo {
public:
    explicit PostsBelongTo(py::object holds);
    ~PostsBelongTo();
    PostsBelongTo(const PostsBelongTo&) = delete;
    PostsBelongTo& operator=(const PostsBelongTo&) = delete;

private:
    py::object holds_;
    PyObject* outer_;
};
// What this thread's posts belong to now (None: their round alone), and whether it still holds.
py::object posts_belong_to();
bool posts_still_belong();

// Posts `widget.<attribute> = value`: label texts and button states set from a round thread.
void post_set(const py::object& widget, const char* attribute, py::object value, double delay = 0.0);

// The pace of every wait and post delay of the rounds, and of the start-up's pause (1.0
// normally); tests run them faster with less.
void set_pace(double factor);
double pace();

// QuorvCode.quorvan._round_control: the same operations for tests and Python callers.
void register_round_control(py::module_& m);

}  // namespace quorv::quorvan::round
