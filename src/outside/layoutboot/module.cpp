// Start-up layout settings, applied once before the window is created.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

bool is_desktop(const std::string& platform) {
    return platform == "linux" || platform == "win" || platform == "macosx";
}

// On desktop a right click would otherwise leave a red multitouch marker on the table.
void apply() {
    const std::string platform = py::module_::import("kivy.utils").attr("platform").cast<std::string>();
    if (!is_desktop(platform)) return;
    py::module_::import("kivy.config").attr("Config").attr("set")("input", "mouse", "mouse,multitouch_on_demand");
}

}  // namespace

PYBIND11_MODULE(layoutboot, m) {
    m.doc() = "Start-up layout settings.";
    m.def("apply", &apply, "Apply the start-up layout settings; call once before the window opens.");
}
