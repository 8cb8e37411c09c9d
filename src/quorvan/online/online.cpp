/*
 * Defines each part's functions on the one module, so the Python side finds the whole area in one
 * place.
 */
#include "quorvan/online/online.hpp"

#include "quorvan/online/join_requests.hpp"

namespace quorv::quorvan::online {

void register_online(py::module_& m) {
    define_table_entry(m);
    define_bottom_turn(m);
    define_play_turn(m);
    define_presence_events(m);
    define_join_requests(m);
    define_table_events(m);
    define_round_results(m);
}

}  // namespace quorv::quorvan::online
