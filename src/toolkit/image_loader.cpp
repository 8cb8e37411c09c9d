#include "toolkit/image_loader.hpp"

#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

namespace {

constexpr const char* kQuietMark = "_quorv_quiet_updates";

py::object loader() { return py::module_::import("kivy.loader").attr("Loader"); }

py::object clock() { return py::module_::import("kivy.clock").attr("Clock"); }

// The loader's own update (it starts the pool when wanted and hands loaded images to their
// widgets), then the queue handed to the pool, which its poll did before.
void update_and_hand_over(const py::args&) {
    py::object images = loader();
    images.attr("_update")();
    py::object hand_over = images.attr("run");
    clock().attr("unschedule")(hand_over);
    hand_over();
}

}  // namespace

void keep_image_loader_quiet() {
    py::object images = loader();
    if (py::hasattr(images, kQuietMark)) return;
    py::object kivy_trigger = images.attr("_trigger_update");
    const bool pending = py::bool_(kivy_trigger.attr("is_triggered"));
    kivy_trigger.attr("cancel")();
    py::object trigger = clock().attr("create_trigger")(
        py::cpp_function(&update_and_hand_over, py::name("update_image_loader")));
    images.attr("_trigger_update") = trigger;
    py::setattr(images, kQuietMark, py::bool_(true));
    clock().attr("unschedule")(images.attr("run"));
    if (pending || py::len(images.attr("_q_load")) > 0) trigger();
}

}  // namespace quorv::toolkit
