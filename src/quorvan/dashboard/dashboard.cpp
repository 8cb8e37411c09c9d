/*
 * Registers the friends panel opener first, then the dashboard's opening functions.
 */
#include "quorvan/dashboard/dashboard.hpp"

namespace quorv::quorvan::dashboard {

void register_dashboard(py::module_& m) {
    define_friend_panel_opener(m);
    define_dashboard_opening(m);
}

}  // namespace quorv::quorvan::dashboard
