/*
 * Builds the Python module: it starts an empty `__all__`, then lets each area add its own
 * functions and names.
 */
#include <pybind11/pybind11.h>

#include "cardrules/bot_bindings.hpp"
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"

namespace py = pybind11;

PYBIND11_MODULE(cardrules, m) {
    m.doc() = "Card rules of the two-deck trump game: cards, patterns, legality, winner, scoring, bottom, trump calls.";
    m.attr("__all__") = py::list();
    // Must come before any call of module_attr, which reads attributes through the pointer stored
    // here.
    quorv::cardrules::hold_module(m);
    quorv::cardrules::init_card_objects();
    quorv::cardrules::register_card_model(m);
    quorv::cardrules::register_scoring(m);
    quorv::cardrules::register_pairs(m);
    quorv::cardrules::register_patterns(m);
    quorv::cardrules::register_follow(m);
    quorv::cardrules::register_bottom(m);
    quorv::cardrules::register_trump_call(m);
    quorv::cardrules::register_bots(m);
}
