#include "toolkit/background_call.hpp"

#include <exception>
#include <string>

#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::toolkit {

namespace {

// The lane's queue: calls waiting, whether a worker serves it, and the generation its calls
// must carry to run and deliver (dropping the calls starts a new one). Every change of it
// happens with the GIL held.
constexpr const char* kLaneAttribute = "_background_lane";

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

bool current(const py::object& queue, const py::handle& generation) {
    return py::object(queue.attr("generation")).equal(generation);
}

// On the UI thread.
void deliver(const py::object& queue, const py::object& generation, const py::str& name, const py::object& callback,
             const py::object& outcome) {
    if (!current(queue, generation)) {
        log_debug("The outcome of %s is no longer wanted.", name);
        return;
    }
    try {
        callback(outcome);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        log_error("Showing the outcome of %s failed: %s", name, error.value());
    } catch (const std::exception& error) {
        log_error("Showing the outcome of %s failed: %s", name, py::str(error.what()));
    }
}

void post_outcome(const py::object& queue, const py::object& generation, const py::str& name,
                  const py::object& callback, const py::object& outcome) {
    if (callback.is_none()) return;
    py::cpp_function runner(&deliver, py::name("deliver_background_outcome"));
    post_to_ui(bind_partial(runner, queue, generation, name, callback, outcome));
}

// One call on the worker: (name, call, on_result, on_error, generation).
void run_call(const py::object& queue, const py::tuple& job) {
    const py::str name = job[0];
    const py::object generation = job[4];
    py::object outcome;
    try {
        outcome = py::object(job[1])();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        log_error("%s failed: %s", name, error.value());
        post_outcome(queue, generation, name, job[3], error.value());
        return;
    } catch (const std::exception& error) {
        log_error("%s failed: %s", name, py::str(error.what()));
        post_outcome(queue, generation, name, job[3], py::str(error.what()));
        return;
    }
    post_outcome(queue, generation, name, job[2], outcome);
}

// The worker: the lane's calls in their order, until none is left.
void serve_lane(const py::object& queue) {
    try {
        for (;;) {
            py::list calls = queue.attr("calls");
            if (py::len(calls) == 0) break;
            py::tuple job = calls.attr("pop")(0);
            if (current(queue, job[4])) run_call(queue, job);
        }
    } catch (...) {
        queue.attr("serving") = false;  // a worker ended by SystemExit and the like: the next call starts one
        throw;
    }
    queue.attr("serving") = false;
}

}  // namespace

void call_in_background(const char* name, const py::object& call, const Delivery& delivery, const py::object& lane) {
    py::object queue = lane_queue(lane.is_none() ? make_state() : lane);
    py::list(queue.attr("calls")).append(
        py::make_tuple(py::str(name), call, delivery.on_result, delivery.on_error, queue.attr("generation")));
    if (py::bool_(queue.attr("serving"))) return;
    queue.attr("serving") = true;
    try {
        start_thread(py::cpp_function(&serve_lane, py::name("serve_background_lane")), false, py::make_tuple(queue),
                     std::string("background ") + name);
    } catch (...) {
        queue.attr("serving") = false;
        py::list(queue.attr("calls")).attr("clear")();
        throw;
    }
}

void drop_background_calls(const py::object& lane) {
    py::object queue = py::getattr(lane, kLaneAttribute, py::none());
    if (queue.is_none()) return;
    queue.attr("generation") = py::int_(queue.attr("generation")) + py::int_(1);
    py::list(queue.attr("calls")).attr("clear")();
}

}  // namespace quorv::toolkit
