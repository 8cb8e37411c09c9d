#pragma once
// The bots' values at the edge: players (any object with the player attributes), tricks and
// follow contexts from Python into the core's records.
#include <pybind11/pybind11.h>

#include <optional>

#include "cardrules/card_convert.hpp"
#include "core/bots/bot_view.hpp"
#include "core/bots/trick.hpp"
#include "core/rules/follow.hpp"
#include "core/rules/pattern.hpp"

namespace quorv::cardrules {

// What the evaluator reads of a player: id, partners, hand and trump settings.
bots::BotView evaluator_view(py::handle player);
// Everything a bot's turn reads of its player.
bots::BotView player_view(py::handle player);

bots::Trick trick_from_py(py::handle trick);

// "TRUMP" or a suit; ValueError for any other value.
rules::EffectiveSuit effective_suit_from_py(py::handle value);
// A pattern name; nothing for a value that names no pattern.
std::optional<rules::Pattern> pattern_from_py(py::handle value);
// "enough" and "shorter"; every other value is no tag.
rules::FollowTag follow_tag_from_py(py::handle value);

// A new list of the elements of any iterable (py::list(x) would share a list it is given).
py::list list_copy(py::handle items);

}  // namespace quorv::cardrules
