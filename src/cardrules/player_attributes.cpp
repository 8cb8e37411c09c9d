/*
 * Defines two objects shared across the module, constant-initialised where the compiler supports
 * it.
 */
#include "cardrules/player_attributes.hpp"

namespace quorv::cardrules {

PYBIND11_CONSTINIT PlayerAttributes player_attributes;
PYBIND11_CONSTINIT SuitKeys suit_keys;

}  // namespace quorv::cardrules
