#pragma once
// The bots' part of the module QuorvCode.cardrules.
#include <pybind11/pybind11.h>

namespace quorv::cardrules {

namespace py = pybind11;

// FollowContext, StrategicEvaluator, RuleBasedBot and the headless round loop.
void register_bots(py::module_& m);

void register_strategic_evaluator(py::module_& m);
void register_rule_based_bot(py::module_& m);
void register_round_loop(py::module_& m);

// The bot's `_evaluator`, made on first use.
py::object strategic_evaluator(py::object bot);

}  // namespace quorv::cardrules
