#include "toolkit/background_call.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::toolkit {

namespace {

// The lane's queue: calls waiting, whether a worker serves it, and the generation its calls
// (and the calls it owns) must carry to run and deliver (dropping the calls starts a new one).
// Every change of it, and of the session's record, happens with the GIL held.
constexpr const char* kLaneAttribute = "_background_lane";

// Of every worker's thread name.
constexpr const char* kWorkerPrefix = "background ";

py::object lane_queue(const py::object& lane) {
    py::object queue = py::getattr(lane, kLaneAttribute, py::none());
    if (!queue.is_none()) return queue;
    py::kwargs fields;
    fields["calls"] = py::list();
    fields["serving"] = false;
    fields["generation"] = 0;
    queue = make_state(fields);
    py::setattr(lane, kLaneAttribute, queue);
    return queue;
}

// The session's record: one generation for the process. Each extension module links its own
// copy of this file, so the record is kept where all of them find it, in sys.modules.
constexpr const char* kSessionRecord = "quorv_background_session";

py::object session_record() {
    py::dict modules = py::module_::import("sys").attr("modules");
    if (modules.contains(kSessionRecord)) return modules[kSessionRecord];
    py::object record = py::module_::import("types").attr("ModuleType")(kSessionRecord);
    record.attr("generation") = 0;
    modules[kSessionRecord] = record;
    return record;
}

// (record, generation) for each thing that can drop the call: its lane, its owner, its session.
py::tuple mark(const py::object& record) { return py::make_tuple(record, record.attr("generation")); }

bool current(const py::tuple& marks) {
    for (py::handle entry : marks) {
        py::tuple pair = py::reinterpret_borrow<py::tuple>(entry);
        if (!py::object(pair[0].attr("generation")).equal(pair[1])) return false;
    }
    return true;
}

// On the UI thread: callback(*arguments), an error of it logged and going no further.
void hand_over(const py::str& name, const py::object& callback, const py::args& arguments) {
    try {
        callback(*arguments);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        log_error("Showing the outcome of %s failed: %s", name, error.value());
    } catch (const std::exception& error) {
        log_error("Showing the outcome of %s failed: %s", name, py::str(error.what()));
    }
}

// The call's on_dropped on the UI thread, when it has one.
void post_dropped(const py::str& name, const py::object& on_dropped) {
    if (on_dropped.is_none()) return;
    post_to_ui(bind_partial(py::cpp_function(&hand_over, py::name("background_call_dropped")), name, on_dropped));
}

// On the UI thread.
void deliver(const py::tuple& marks, const py::str& name, const py::object& callback, const py::object& on_dropped,
             const py::object& outcome) {
    if (!current(marks)) {
        log_debug("The outcome of %s is no longer wanted.", name);
        if (!on_dropped.is_none()) hand_over(name, on_dropped, py::args());
        return;
    }
    hand_over(name, callback, py::make_tuple(outcome));
}

// The job's outcome to `callback` on the UI thread, or to its on_dropped when no callback takes it
// and the call is dropped meanwhile.
void post_outcome(const py::tuple& job, const py::object& callback, const py::object& outcome) {
    const py::str name = job[0];
    const py::object on_dropped = job[5];
    if (callback.is_none()) {
        if (!current(job[4])) post_dropped(name, on_dropped);
        return;
    }
    py::cpp_function runner(&deliver, py::name("deliver_background_outcome"));
    post_to_ui(bind_partial(runner, py::object(job[4]), name, callback, on_dropped, outcome));
}

// One call on the worker: (name, call, on_result, on_error, marks, on_dropped).
void run_call(const py::tuple& job) {
    const py::str name = job[0];
    py::object outcome;
    try {
        outcome = py::object(job[1])();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        log_error("%s failed: %s", name, error.value());
        post_outcome(job, job[3], error.value());
        return;
    } catch (const std::exception& error) {
        log_error("%s failed: %s", name, py::str(error.what()));
        post_outcome(job, job[3], py::str(error.what()));
        return;
    }
    post_outcome(job, job[2], outcome);
}

// The worker: the lane's calls in their order, until none is left.
void serve_lane(const py::object& queue) {
    try {
        for (;;) {
            py::list calls = queue.attr("calls");
            if (py::len(calls) == 0) break;
            py::tuple job = calls.attr("pop")(0);
            if (current(job[4])) {
                run_call(job);
            } else {
                post_dropped(job[0], job[5]);
            }
        }
    } catch (...) {
        queue.attr("serving") = false;  // a worker ended by SystemExit and the like: the next call starts one
        throw;
    }
    queue.attr("serving") = false;
}

void drop_calls_of(const py::object& record) {
    record.attr("generation") = py::int_(record.attr("generation")) + py::int_(1);
}

}  // namespace

void call_in_background(const char* name, const py::object& call, const Delivery& delivery, const py::object& lane,
                        const CallScope& scope) {
    py::object queue = lane_queue(lane.is_none() ? make_state() : lane);
    py::list marks;
    marks.append(mark(queue));
    if (!scope.owner.is_none()) marks.append(mark(lane_queue(scope.owner)));
    if (scope.ends_with_session) marks.append(mark(session_record()));
    py::list(queue.attr("calls")).append(
        py::make_tuple(py::str(name), call, delivery.on_result, delivery.on_error, py::tuple(marks), delivery.on_dropped));
    if (py::bool_(queue.attr("serving"))) return;
    queue.attr("serving") = true;
    try {
        start_thread(py::cpp_function(&serve_lane, py::name("serve_background_lane")), false, py::make_tuple(queue),
                     std::string(kWorkerPrefix) + name);
    } catch (...) {
        queue.attr("serving") = false;
        py::list(queue.attr("calls")).attr("clear")();
        throw;
    }
}

void drop_background_calls(const py::object& lane) {
    py::object queue = py::getattr(lane, kLaneAttribute, py::none());
    if (queue.is_none()) return;
    drop_calls_of(queue);
    py::list calls = queue.attr("calls");
    for (py::handle entry : calls) {
        py::tuple job = py::reinterpret_borrow<py::tuple>(entry);
        post_dropped(job[0], job[5]);
    }
    calls.attr("clear")();
}

void end_session_calls() { drop_calls_of(session_record()); }

bool wait_for_background_calls(double seconds) {
    const py::object clock = py::module_::import("time").attr("monotonic");
    const double deadline = clock().cast<double>() + seconds;
    const py::object current = py::module_::import("threading").attr("current_thread")();
    for (py::handle thread : py::module_::import("threading").attr("enumerate")()) {
        if (thread.is(current) || !py::str(thread.attr("name")).attr("startswith")(kWorkerPrefix).cast<bool>()) continue;
        thread.attr("join")(std::max(0.0, deadline - clock().cast<double>()));
        if (py::bool_(thread.attr("is_alive")())) return false;
    }
    return true;
}

}  // namespace quorv::toolkit
