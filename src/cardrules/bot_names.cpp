/*
 * Defines the single BotNames object that the bindings share.
 */
#include "cardrules/bot_names.hpp"

namespace quorv::cardrules {

PYBIND11_CONSTINIT BotNames bot_names;

}  // namespace quorv::cardrules
