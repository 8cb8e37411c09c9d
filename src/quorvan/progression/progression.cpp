/*
 * Fills the Python module by running four definers in order, experience functions first.
 */
#include "quorvan/progression/progression.hpp"

namespace quorv::quorvan::progression {

void register_progression(py::module_& m) {
    define_experience(m);
    define_records_popup(m);
    define_anticall_popup(m);
    define_assign_switch(m);
}

}  // namespace quorv::quorvan::progression
