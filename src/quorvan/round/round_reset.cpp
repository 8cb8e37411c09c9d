#include "quorvan/round/round_reset.hpp"

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/threads.hpp"

namespace quorv::quorvan::round {

namespace {

// The resets asked for and not begun, as (name, then, lead_in), whether one runs, and the
// generation of the resets (a drop begins a new one). Kept on the UI thread only.
py::object& resets() {
    static auto* state = new py::object;  // never destroyed: it holds Python objects
    if (!*state) {
        py::kwargs fields;
        fields["waiting"] = py::list();
        fields["running"] = false;
        fields["generation"] = 0;
        *state = toolkit::make_state(fields);
    }
    return *state;
}

bool dropped_since(const py::int_& generation) { return !py::object(resets().attr("generation")).equal(generation); }

// On the worker.
void pulse(double lead_in) {
    if (lead_in > 0) toolkit::sleep_released(lead_in);
    global("clear_game_state")();
}

void begin_next();

void end_reset() {
    resets().attr("running") = false;
    begin_next();
}

// On the UI thread, once the reset is done.
void follow(const py::int_& generation, const py::str& name, const py::object& then, const py::object& /*result*/) {
    if (dropped_since(generation)) return;
    try {
        guarded(name.cast<std::string>().c_str(), [&] { then(); });
    } catch (...) {
        end_reset();
        throw;
    }
    end_reset();
}

// A reset that failed (logged by the worker): what follows it does not run.
void skip(const py::int_& generation, const py::object& /*error*/) {
    if (!dropped_since(generation)) end_reset();
}

void begin_next() {
    py::list waiting = resets().attr("waiting");
    if (py::bool_(resets().attr("running")) || py::len(waiting) == 0) return;
    py::tuple next = waiting.attr("pop")(0);
    resets().attr("running") = true;
    stop_rounds();
    static auto* pulse_function = new py::object(py::cpp_function(&pulse, py::name("round_reset_pulse")));
    static auto* follow_function = new py::object(py::cpp_function(&follow, py::name("after_round_reset")));
    static auto* skip_function = new py::object(py::cpp_function(&skip, py::name("after_failed_round_reset")));
    toolkit::CallScope scope;
    scope.ends_with_session = false;  // a sign-out never leaves a reset's steps half done
    const std::string name = py::str(next[0]);
    const py::int_ generation = resets().attr("generation");
    try {
        toolkit::call_in_background(name.c_str(), toolkit::bind_partial(*pulse_function, next[2]),
                                    {toolkit::bind_partial(*follow_function, generation, next[0], next[1]),
                                     toolkit::bind_partial(*skip_function, generation)},
                                    py::none(), scope);
    } catch (...) {
        resets().attr("running") = false;
        throw;
    }
}

}  // namespace

void reset_round_then(const char* name, const py::object& then, double lead_in) {
    py::list(resets().attr("waiting")).append(py::make_tuple(py::str(name), then, py::float_(lead_in)));
    begin_next();
}

void drop_round_resets() {
    py::list(resets().attr("waiting")).attr("clear")();
    resets().attr("running") = false;
    resets().attr("generation") = py::int_(resets().attr("generation")) + py::int_(1);
}

}  // namespace quorv::quorvan::round
