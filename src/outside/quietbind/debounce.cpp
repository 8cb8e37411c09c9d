/*
 * Limits how often a bound handler runs by keeping one state object per binding, shared by its
 * trigger and its delayed flush. A trigger after the interval runs the handler at once; an earlier
 * one is dropped for an event, or stored as pending for a property until the flush. Both paths end
 * in run_handler, which records the run's time and value.
 */
#include "outside/quietbind/debounce.hpp"

#include <chrono>
#include <limits>

#include "toolkit/callbacks.hpp"
#include "toolkit/module_state.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quietbind {

namespace {

// Seconds on the module's `_clock` when one is set (tests step one), else on the steady clock.
double monotonic_seconds() {
    const py::object clock = toolkit::module_global(kModuleName, "_clock");
    if (!clock.is_none()) return clock().cast<double>();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The binding's state lives in a Python namespace, so the collector sees the callback.
void run_handler(const py::object& state, const py::tuple& trigger_args) {
    // Time and value are recorded before the callback, so a trigger it causes itself already falls
    // inside the interval, and a callback that raises still counts as a run.
    state.attr("last_run") = monotonic_seconds();
    if (state.attr("is_property").cast<bool>()) state.attr("delivered") = trigger_args;
    py::tuple extra = state.attr("extra");
    py::list call_args;
    for (py::handle a : trigger_args) call_args.append(a);
    for (py::handle a : extra) call_args.append(a);
    py::dict keywords = state.attr("keywords");
    state.attr("callback")(*py::tuple(call_args), **keywords);
}

void flush_pending(const py::object& state, const py::args&) {
    // Cleared before the handler runs, so a change made by the handler can schedule a flush of its
    // own.
    state.attr("flush_scheduled") = false;
    py::object pending = state.attr("pending");
    if (pending.is_none()) return;
    state.attr("pending") = py::none();
    // A value that came back to the one delivered needs no second run.
    if (pending.equal(state.attr("delivered"))) return;
    run_handler(state, pending);
}

void on_trigger(const py::object& state, const py::args& trigger_args) {
    const double interval = state.attr("interval").cast<double>();
    // The first trigger finds `last_run` at minus infinity, so the difference is infinite and the
    // handler runs.
    const double since_last = monotonic_seconds() - state.attr("last_run").cast<double>();
    if (since_last >= interval) {
        // Drops an older waiting value, which a late flush would otherwise deliver after this
        // newer one.
        state.attr("pending") = py::none();
        run_handler(state, trigger_args);
        return;
    }
    if (!state.attr("is_property").cast<bool>()) return;
    // Later changes overwrite this one, and the flush already scheduled takes the last.
    state.attr("pending") = trigger_args;
    if (state.attr("flush_scheduled").cast<bool>()) return;
    state.attr("flush_scheduled") = true;
    py::cpp_function flush(&flush_pending, py::name("flush_pending"));
    // Waits only for the rest: with an interval of 0.5 and a run 0.2 seconds ago, 0.3.
    toolkit::schedule_once(toolkit::bind_partial(flush, state), interval - since_last);
}

bool names_property(const py::object& widget, const std::string& name) {
    return !widget.attr("property")(name, py::arg("quiet") = true).is_none();
}

}  // namespace

void bind_debounced_once(const py::object& widget, const std::string& event_or_property,
                         const py::object& callback, double min_interval, const py::args& extra,
                         const py::kwargs& keywords) {
    py::kwargs fields;
    fields["callback"] = callback;
    fields["extra"] = py::tuple(extra);
    fields["keywords"] = py::dict(keywords);
    fields["interval"] = min_interval;
    fields["last_run"] = -std::numeric_limits<double>::infinity();
    fields["is_property"] = names_property(widget, event_or_property);
    fields["pending"] = py::none();
    fields["delivered"] = py::none();
    fields["flush_scheduled"] = false;
    py::object state = toolkit::make_state(fields);

    py::cpp_function trigger(&on_trigger, py::name("debounced_trigger"));
    py::dict binding;
    binding[py::str(event_or_property)] = toolkit::bind_partial(trigger, state);
    widget.attr("bind")(**binding);
}

}  // namespace quorv::quietbind
