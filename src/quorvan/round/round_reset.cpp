#include "quorvan/round/round_reset.hpp"

#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::round {

namespace {

// The resets asked for and not begun, as (name, then, lead_in; lead_in none: a step that only
// waits its turn, no reset), whether one runs, the generation of the resets (a drop begins
// a new one) and the rest of the follow-up running now, when it goes on at the next frame.
// Kept on the UI thread only.
py::object& resets() {
    static auto* state = new py::object;  // never destroyed: it holds Python objects
    if (!*state) {
        py::kwargs fields;
        fields["waiting"] = py::list();
        fields["running"] = false;
        fields["generation"] = 0;
        fields["rest"] = py::none();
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

// On the UI thread, once the reset is done; a follow-up that goes on at the next frame keeps
// the reset running until its rest is done.
void follow(const py::int_& generation, const py::str& name, const py::object& then, const py::object& /*result*/) {
    if (dropped_since(generation)) return;
    resets().attr("rest") = py::none();
    try {
        guarded(name.cast<std::string>().c_str(), [&] { then(); });
    } catch (...) {
        resets().attr("rest") = py::none();
        end_reset();
        throw;
    }
    py::object rest = resets().attr("rest");
    resets().attr("rest") = py::none();
    if (!rest.is_none() && !dropped_since(generation)) {
        static auto* again = new py::object(py::cpp_function(&follow, py::name("after_round_reset")));
        toolkit::schedule_once(toolkit::bind_partial(*again, generation, name, rest), 0.0);
        return;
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
    const py::int_ generation = resets().attr("generation");
    if (next[2].is_none()) return follow(generation, next[0], next[1], py::none());
    stop_rounds();
    static auto* pulse_function = new py::object(py::cpp_function(&pulse, py::name("round_reset_pulse")));
    static auto* follow_function = new py::object(py::cpp_function(&follow, py::name("after_round_reset")));
    static auto* skip_function = new py::object(py::cpp_function(&skip, py::name("after_failed_round_reset")));
    toolkit::CallScope scope;
    scope.ends_with_session = false;  // a sign-out never leaves a reset's steps half done
    const std::string name = py::str(next[0]);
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

void after_round_resets(const char* name, const py::object& then) {
    if (!toolkit::on_ui_thread()) return post_after_round_resets(name, then);
    if (!round_resets_pending()) {
        guarded(name, [&] { then(); });
        return;
    }
    py::list(resets().attr("waiting")).append(py::make_tuple(py::str(name), then, py::none()));
}

namespace {

void after_round_resets_posted(const py::str& name, const py::object& then) {
    after_round_resets(name.cast<std::string>().c_str(), then);
}

}  // namespace

void post_after_round_resets(const char* name, const py::object& then) {
    static auto* wait = new py::object(py::cpp_function(&after_round_resets_posted, py::name("after_round_resets")));
    toolkit::post_to_ui(toolkit::bind_partial(*wait, py::str(name), then));
}

void go_on_at_next_frame(const py::object& rest) { resets().attr("rest") = rest; }

bool round_resets_pending() {
    return py::bool_(resets().attr("running")) || py::len(py::list(resets().attr("waiting"))) > 0;
}

void drop_round_resets() {
    py::list(resets().attr("waiting")).attr("clear")();
    resets().attr("running") = false;
    resets().attr("generation") = py::int_(resets().attr("generation")) + py::int_(1);
}

}  // namespace quorv::quorvan::round
