/*
 * Gathers the tour's three registration functions into one call for the module.
 */
#include "quorvan/tour/tour.hpp"

namespace quorv::quorvan::tour {

void register_tour(py::module_& m) {
    declare_tour_overlay(m);
    declare_tour_controller(m);
    define_single_player_tour(m);
}

}  // namespace quorv::quorvan::tour
