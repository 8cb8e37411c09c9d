/*
 * Runs a Python call on its own thread and hands the result back to the UI thread. run_on_worker
 * packs everything into the thread's arguments, and work_then_deliver, running there, posts
 * deliver already bound to the result.
 */
#include "toolkit/worker_calls.hpp"

#include <exception>

#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::toolkit {

namespace {

void work_then_deliver(const py::str& name, const py::object& work, const py::object& deliver,
                       const py::tuple& args) {
    py::object result;
    try {
        result = work(*args);
    } catch (py::error_already_set& error) {
        // SystemExit and KeyboardInterrupt do not derive from Exception, so they pass through
        // unlogged.
        if (!error.matches(PyExc_Exception)) throw;
        log_error("%s failed: %s", name, error.value());
        return;
    } catch (const std::exception& error) {
        log_error("%s failed: %s", name, error.what());
        return;
    }
    if (!deliver.is_none()) post_to_ui(bind_partial(deliver, result));
}

}  // namespace

void run_on_worker(const char* name, const py::object& work, const py::object& deliver, const py::tuple& args) {
    // Made once and never deleted, so no destructor touches Python during process exit.
    static auto* target = new py::object(py::cpp_function(&work_then_deliver, py::name("work_then_deliver")));
    start_thread(*target, true, py::make_tuple(py::str(name), work, deliver, args), std::string(name));
}

}  // namespace quorv::toolkit
