#include "toolkit/long_lived_objects.hpp"

namespace quorv::toolkit {

namespace py = pybind11;

void set_aside_start_up_objects() {
    static bool done = false;  // the UI thread's, under the GIL
    if (done) return;
    done = true;
    py::module_ gc = py::module_::import("gc");
    gc.attr("collect")();
    gc.attr("freeze")();
}

}  // namespace quorv::toolkit
