/*
 * Registers the bots' Python classes, with the follow context first and published, since the later
 * classes work with it when called.
 */
#include "cardrules/bot_bindings.hpp"
#include "cardrules/bot_follow_context.hpp"
#include "cardrules/exports.hpp"

namespace quorv::cardrules {

void register_bots(py::module_& m) {
    register_follow_context(m);
    publish(m, "FollowContext");
    register_strategic_evaluator(m);
    register_rule_based_bot(m);
    register_round_loop(m);
}

}  // namespace quorv::cardrules
