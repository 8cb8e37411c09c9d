// TourController: steps one TourOverlay through the tour's steps.
#include "quorvan/module_state.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::tour {

void declare_tour_controller(py::module_&) {
    toolkit::ClassBuilder builder("TourController", kModuleName, {toolkit::object_type()});
    // Members: constructor (overlay), start, skip, next, _show_step, refresh.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::tour
