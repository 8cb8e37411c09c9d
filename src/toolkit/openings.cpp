/*
 * Keeps the pending openings in a list, and a layer counter beside it, on a module object made at
 * first use and put in sys.modules. An opening joins the list when it begins; ending or cancelling
 * it clears its wanted flag and takes it off.
 */
#include "toolkit/openings.hpp"

#include "toolkit/callbacks.hpp"

namespace quorv::toolkit {

namespace {

// Each extension module links its own copy of this file, so the record is kept where all of
// them find it.
constexpr const char* kRecordName = "quorv_openings";

py::object record() {
    py::dict modules = py::module_::import("sys").attr("modules");
    if (modules.contains(kRecordName)) return modules[kRecordName];
    py::object made = py::module_::import("types").attr("ModuleType")(kRecordName);
    made.attr("asked") = py::list();  // the openings still wanted, the last asked for last
    made.attr("order") = 0;
    modules[kRecordName] = made;
    return made;
}

// The shared list itself, not a copy, so appending or removing changes the record.
py::list asked() { return record().attr("asked"); }

void forget(const py::object& opening) {
    opening.attr("wanted") = false;
    py::list openings = asked();
    // The test lets an opening be ended twice, or after a cancel, where list.remove would raise
    // ValueError.
    if (openings.contains(opening)) openings.attr("remove")(opening);
}

}  // namespace

long next_layer_order() {
    const py::object made = record();
    const long order = made.attr("order").cast<long>() + 1;
    made.attr("order") = order;
    return order;
}

py::object begin_opening(const py::object& cancel) {
    py::kwargs fields;
    fields["order"] = next_layer_order();
    fields["cancel"] = cancel;
    fields["wanted"] = true;
    py::object opening = make_state(fields);
    asked().append(opening);
    return opening;
}

bool opening_wanted(const py::object& opening) { return py::bool_(opening.attr("wanted")); }

void end_opening(const py::object& opening) { forget(opening); }

py::object last_opening() {
    py::list openings = asked();
    if (openings.empty()) return py::none();
    // A Python int index, so that -1 counts from the end.
    return openings[py::int_(-1)];
}

void cancel_opening(const py::object& opening) {
    if (!opening_wanted(opening)) return;
    // Forgotten before cancel() runs, so a cancel() that comes back here for the same opening
    // returns at once.
    forget(opening);
    const py::object cancel = opening.attr("cancel");
    if (!cancel.is_none()) cancel();
}

long opening_order(const py::object& opening) { return opening.attr("order").cast<long>(); }

}  // namespace quorv::toolkit
