/*
 * Hands the conversion to Kivy, looking its function up at each call.
 */
#include "toolkit/metrics.hpp"

namespace quorv::toolkit {

namespace py = pybind11;

double dp(double value) {
    return py::module_::import("kivy.metrics").attr("dp")(value).cast<double>();
}

}  // namespace quorv::toolkit
