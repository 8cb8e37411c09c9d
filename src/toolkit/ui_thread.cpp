/*
 * Moves calls onto Kivy's UI thread through its Clock: handed_to_ui() binds the arguments,
 * post_to_ui() wraps the result to swallow dt, and schedule_once() queues it.
 */
#include "toolkit/ui_thread.hpp"

#include "toolkit/callbacks.hpp"

namespace quorv::toolkit {

namespace {
// Clock callbacks get dt; posted work does not want it.
py::object dropping_dt() {
    // post_to_ui() binds `work` ahead, so the Clock's dt falls into the ignored args.
    return py::cpp_function([](const py::object& work, const py::args&) { work(); }, py::name("run_posted"));
}
}  // namespace

py::object schedule_once(const py::object& callback, double timeout) {
    return py::module_::import("kivy.clock").attr("Clock").attr("schedule_once")(callback, timeout);
}

void post_to_ui(const py::object& callback) {
    schedule_once(bind_partial(dropping_dt(), callback), 0.0);
}

bool on_ui_thread() {
    py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

bool handed_to_ui(const py::object& function, const py::args& args, const py::kwargs& kwargs) {
    // Nothing has been called or posted at this point, so a caller that ignores false loses the
    // work.
    if (on_ui_thread()) return false;
    post_to_ui(bind_partial(function, *args, **kwargs));
    return true;
}

}  // namespace quorv::toolkit
